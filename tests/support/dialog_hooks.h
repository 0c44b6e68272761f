#pragma once
// Something done while a thread waits for a message box or a save dialog,
// such as closing its window: the callback runs once, when the next dialog
// of that kind is shown; the test's dialogs then show it as usual (the box
// recorded, the save dialog answered from the script).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/fw.h"

class BeforeNextDialog {
 public:
  enum class Kind { Message, Save };
  // Installed while it lives, over the test's dialogs.
  BeforeNextDialog(Kind kind, std::function<void()> callback) {
    auto hook = std::make_unique<Hook>(kind, std::move(callback));
    hook_ = hook.get();
    hook_->inner = fw::SetDialogProvider(std::move(hook));
  }
  ~BeforeNextDialog() { fw::SetDialogProvider(std::move(hook_->inner)); }  // answers the hook, which goes
  BeforeNextDialog(const BeforeNextDialog&) = delete;
  BeforeNextDialog& operator=(const BeforeNextDialog&) = delete;

 private:
  struct Hook final : fw::DialogProvider {
    Hook(Kind k, std::function<void()> cb) : kind(k), callback(std::move(cb)) {}
    void MessageBox(const std::string& text) override {
      Before(Kind::Message);
      inner->MessageBox(text);
    }
    std::optional<fw::FolderItem> OpenFile(const std::string& type) override { return inner->OpenFile(type); }
    std::optional<fw::FolderItem> SaveFile(const std::string& type, const std::string& name) override {
      Before(Kind::Save);
      return inner->SaveFile(type, name);
    }
    void Before(Kind shown) {
      if (shown == kind && callback) std::exchange(callback, nullptr)();
    }
    Kind kind;
    std::function<void()> callback;
    std::unique_ptr<fw::DialogProvider> inner;
  };
  Hook* hook_ = nullptr;
};
