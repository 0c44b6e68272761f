#pragma once
// The harness (a fresh settings folder, a fixed clock, recorded message boxes)
// with the module at its load values: enough for the module's file work.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/harness.h"
#include "shell/ShellWindowCalls.h"
#include "shell/globals/Module1.h"
#include "tests/support/window_calls.h"

namespace shelltest {

inline const std::string kCrLf = "\r\n";

class ShellFiles : public fw::testing::Harness {
 protected:
  // The shell's windows answer the lower windows' calls, as in the program.
  InstalledWindowCalls<ShellWindowCalls> windowCalls_;

  void SetUp() override {
    Harness::SetUp();
    Module1::InitializeGlobals();
    SetNow({2024, 5, 6, 7, 8, 9});
  }

  // Names in the settings folder, to see that no temporary file is left.
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Dir())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace shelltest
