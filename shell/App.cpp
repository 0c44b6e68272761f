#include "shell/App.h"

#include "shell/ContPan.h"

App& App::Get() { return static_cast<App&>(fw::Application::Instance()); }

void App::AddMenuHandlers() {
  SetMenuBar({
      {.menu = "Ablage", .command = "FileOpen", .text = "Öffnen..."},
      {.menu = "Ablage", .command = "OptionContol", .text = "Einstellungen..."},
      {.menu = "Ablage", .command = "FileQuit", .text = "Beenden", .separatorBefore = true, .quits = true},
      {.menu = "Hilfe", .command = "HelpManual", .text = "Handbuch"},
      {.menu = "Hilfe", .command = "HelpInfo", .text = "Info"},
  });
  AddMenuHandler("FileOpen", [this] { return _FileOpen_Action(); });
  AddMenuHandler("HelpInfo", [this] { return _HelpInfo_Action(); });
  AddMenuHandler("FileQuit", [this] { return _FileQuit_Action(); });
  AddMenuHandler("OptionContol", [this] { return _OptionContol_Action(); });
  AddMenuHandler("HelpManual", [this] { return _HelpManual_Action(); });
}

void App::Event_EnableMenuItems() {}

bool App::_FileOpen_Action() {
  // No file type carries this name and nothing reads the choice: the dialog
  // is shown and its answer dropped.
  (void)fw::GetOpenFolderItem("myfiletype");
  return false;
}

bool App::_HelpInfo_Action() { return false; }

// The framework's own handling ends the program.
bool App::_FileQuit_Action() { return false; }

bool App::_OptionContol_Action() {
  ContPan::Get().ShowModal();
  return false;
}

bool App::_HelpManual_Action() { return false; }
