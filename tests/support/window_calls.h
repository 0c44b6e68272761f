#pragma once
// Window calls for the length of a test: the shell's own where a test drives
// the real control panel and main window, a recording fake where a test needs
// none of the shell.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/globals/WindowCalls.h"

// Installs itself while it lives, then puts back the calls it replaced: a
// fixture member (so it outlasts TearDown), or a test's own over its fixture's.
template <class Calls>
class InstalledWindowCalls : public Calls {
 public:
  InstalledWindowCalls() : replaced_(WindowCalls::Install(this)) {}
  ~InstalledWindowCalls() { WindowCalls::Install(replaced_); }
  InstalledWindowCalls(const InstalledWindowCalls&) = delete;
  InstalledWindowCalls& operator=(const InstalledWindowCalls&) = delete;

 private:
  WindowCalls* replaced_;
};

// Records each call by name; the open panel's port row is what the test sets.
class RecordingWindowCalls : public WindowCalls {
 public:
  void ShowControlPanelModal() override { calls.push_back("ShowControlPanelModal"); }
  std::optional<int32_t> OpenPanelPortRow() override {
    calls.push_back("OpenPanelPortRow");
    return panelPortRow;
  }
  void ShowMainWindow() override { calls.push_back("ShowMainWindow"); }

  std::vector<std::string> calls;
  std::optional<int32_t> panelPortRow;
};
