#pragma once
// What the main window and control panel tests share: a fresh Module1 per
// test, a machine with two serial ports unless a test says otherwise, and the
// log read back in the order it was written.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/harness.h"
#include "shell/ShellWindowCalls.h"
#include "shell/globals/Module1.h"
#include "tests/support/count.h"
#include "tests/support/window_calls.h"

// The messages of a terminal.log text, oldest first (the file keeps the
// newest on top): each line's text after its time stamp and "  -  ".
inline std::vector<std::string> LogMessages(const std::string& text) {
  std::vector<std::string> messages;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    const size_t sep = line.find("  -  ");
    if (sep != std::string::npos) messages.push_back(line.substr(sep + 5));
    pos = end + 2;
  }
  std::reverse(messages.begin(), messages.end());
  return messages;
}

class ShellWindowTest : public fw::testing::Harness {
 protected:
  // The shell's windows answer the lower windows' calls, as in the program.
  InstalledWindowCalls<ShellWindowCalls> windowCalls_;

  void SetUp() override {
    Harness::SetUp();
    Module1::InitializeGlobals();
    SetSerialPorts({"/dev/ttyVEK0", "/dev/ttyVEK1"});
  }

  std::string Cfg() const { return ReadFile(PathIn("terminal.cfg")); }

  // The messages of terminal.log, oldest first.
  std::vector<std::string> Log() const { return LogMessages(ReadFile(PathIn("terminal.log"))); }

  static int CountOf(const std::vector<std::string>& lines, const std::string& text) { return Count(lines, text); }
};

// Runs a callback when a message box comes up (before the harness records it),
// so a test can see what had happened by then.
class MessageBoxSpy : public fw::DialogProvider {
 public:
  explicit MessageBoxSpy(std::function<void(const std::string&)> onBox) : onBox_(std::move(onBox)) {}
  static MessageBoxSpy* Install(std::function<void(const std::string&)> onBox) {
    auto spy = std::make_unique<MessageBoxSpy>(std::move(onBox));
    MessageBoxSpy* raw = spy.get();
    raw->inner_ = fw::SetDialogProvider(std::move(spy));
    return raw;
  }
  void Uninstall() { fw::SetDialogProvider(std::move(inner_)); }  // destroys the spy

  void MessageBox(const std::string& text) override {
    onBox_(text);
    inner_->MessageBox(text);
  }
  std::optional<fw::FolderItem> OpenFile(const std::string& type) override { return inner_->OpenFile(type); }
  std::optional<fw::FolderItem> SaveFile(const std::string& type, const std::string& name) override {
    return inner_->SaveFile(type, name);
  }

 private:
  std::function<void(const std::string&)> onBox_;
  std::unique_ptr<fw::DialogProvider> inner_;
};
