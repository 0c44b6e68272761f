// Vekplot: start-up. Everything the run needs (settings, tables, the first log
// lines) comes from the main window's open event, the last step here.
#include "shell/App.h"
#include "shell/FileTypes.h"
#include "shell/Hauptfenster.h"
#include "shell/Module1.h"

int main() {
  Module1::InitializeGlobals();
  FileTypes::Initialize();  // "any", then "text/plain"

  App app;
  app.AddMenuHandlers();  // FileOpen, HelpInfo, FileQuit, OptionContol, HelpManual

  Hauptfenster::Get();  // the default view; its open event starts the system

  return app.Run();
}
