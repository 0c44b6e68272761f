// Vekplot: start-up. Everything the run needs (settings, tables, the first log
// lines) comes from the main window's open event, the last step here.
#include "shell/App.h"
#include "shell/FileTypes.h"
#include "shell/Hauptfenster.h"
#include "shell/Module1.h"

int main() {
  Module1::InitializeGlobals();
  FileTypes::Initialize();

  App app;
  app.AddMenuHandler("FileOpen", [&app] { return app._FileOpen_Action(); });
  app.AddMenuHandler("HelpInfo", [&app] { return app._HelpInfo_Action(); });
  app.AddMenuHandler("FileQuit", [&app] { return app._FileQuit_Action(); });
  app.AddMenuHandler("OptionContol", [&app] { return app._OptionContol_Action(); });
  app.AddMenuHandler("HelpManual", [&app] { return app._HelpManual_Action(); });

  Hauptfenster::Get();

  return app.Run();
}
