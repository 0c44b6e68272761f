#pragma once
// A fresh settings folder per test, the module at its load values, a fixed
// clock and message boxes recorded instead of shown: enough for the module's
// file work, which needs no window.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fw.h"
#include "shell/Module1.h"

namespace shelltest {

class RecordingDialogs : public fw::DialogProvider {
 public:
  explicit RecordingDialogs(std::vector<std::string>* boxes) : boxes_(boxes) {}
  void MessageBox(const std::string& text) override { boxes_->push_back(text); }
  std::optional<fw::FolderItem> OpenFile(const std::string& fileType) override {
    ADD_FAILURE() << "unexpected open dialog for " << fileType;
    return std::nullopt;
  }
  std::optional<fw::FolderItem> SaveFile(const std::string& fileType, const std::string&) override {
    ADD_FAILURE() << "unexpected save dialog for " << fileType;
    return std::nullopt;
  }

 private:
  std::vector<std::string>* boxes_;
};

inline const std::string kCrLf = "\r\n";

class ShellFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek_shell_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    if (const char* old = getenv("VEKPLOT_DIR")) oldDir_ = old;
    setenv("VEKPLOT_DIR", dir_.c_str(), 1);
    Module1::InitializeGlobals();
    SetNow({2024, 5, 6, 7, 8, 9});
    previous_ = fw::SetDialogProvider(std::make_unique<RecordingDialogs>(&boxes_));
  }

  void TearDown() override {
    fw::SetDialogProvider(std::move(previous_));
    fw::SetClock(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    if (oldDir_)
      setenv("VEKPLOT_DIR", oldDir_->c_str(), 1);
    else
      unsetenv("VEKPLOT_DIR");
  }

  void SetNow(fw::Date d) {
    fw::SetClock([d] { return d; });
  }
  std::string PathIn(const std::string& name) const { return dir_ + "/" + name; }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(PathIn(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteFile(const std::string& name, const std::string& content) const {
    std::ofstream(PathIn(name), std::ios::binary) << content;
  }
  // Names in the folder, to see that no temporary file is left behind.
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  const std::vector<std::string>& MessageBoxes() const { return boxes_; }

 private:
  std::string dir_;
  std::optional<std::string> oldDir_;
  std::vector<std::string> boxes_;
  std::unique_ptr<fw::DialogProvider> previous_;
};

}  // namespace shelltest
