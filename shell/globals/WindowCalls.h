#pragma once
// The calls a measurement window or the File Former makes on a window of the
// shell above it. The shell answers them (ShellWindowCalls); the program
// installs that answer at start, so no lower folder includes a shell window.
#include <cstdint>
#include <optional>

class WindowCalls {
 public:
  virtual ~WindowCalls() = default;

  // Shows the control panel and returns when it has closed.
  virtual void ShowControlPanelModal() = 0;
  // The port row chosen in the control panel when one is open; never opens one.
  virtual std::optional<int32_t> OpenPanelPortRow() = 0;
  // Shows the main window when it is open; never opens one.
  virtual void ShowMainWindow() = 0;

  // The calls installed; a call without any installed is a fault of the start
  // and throws std::logic_error.
  static WindowCalls& Get();
  // Installs calls (nullptr removes them) and answers the ones installed
  // before; the caller keeps them alive.
  static WindowCalls* Install(WindowCalls* calls);
};
