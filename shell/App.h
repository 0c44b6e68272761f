#pragma once
// The application object: one for the whole run; its menu handlers answer for
// every window that does not take a command itself.
#include "platform/fw.h"

class App : public fw::Application {
 public:
  App() = default;
  App(int& argc, char** argv) : fw::Application(argc, argv) {}
  // The application object created at start.
  static App& Get();

  // Hands in the menu bar of every window, its five items, and binds them to
  // their handlers by the items' names.
  void AddMenuHandlers();

  void Event_EnableMenuItems() override;
  bool _FileOpen_Action();
  bool _HelpInfo_Action();
  bool _FileQuit_Action();
  bool _OptionContol_Action();
  bool _HelpManual_Action();
};
