#pragma once
// The shell's answer to the lower folders' window calls: its control panel
// and its main window.
#include "shell/globals/WindowCalls.h"

class ShellWindowCalls : public WindowCalls {
 public:
  void ShowControlPanelModal() override;
  std::optional<int32_t> OpenPanelPortRow() override;
  void ShowMainWindow() override;
};
