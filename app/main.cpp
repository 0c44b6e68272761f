// Vekplot: start-up. Everything the run needs (settings, tables, the first log
// lines) comes from the main window's open event, the last step here.
#include "shell/App.h"
#include "shell/FileTypes.h"
#include "shell/Hauptfenster.h"
#include "shell/ShellWindowCalls.h"
#include "shell/globals/Module1.h"

int main(int argc, char** argv) {
  // Before anything can write, Qt's first warning on a closed output
  // included: a broken pipe and the file size limit become write errors
  // each writer says, never the end of the program.
  fw::IgnoreWriteSignals();
  Module1::InitializeGlobals();
  FileTypes::Initialize();  // "any", then "text/plain"

  App app(argc, argv);
  app.AddMenuHandlers();  // the menu bar (FileOpen, OptionContol, FileQuit, HelpManual, HelpInfo) and its handlers

  // How the lower windows reach the control panel and the main window; kept
  // until the end, as windows may still close after the event loop.
  static ShellWindowCalls windowCalls;
  WindowCalls::Install(&windowCalls);

  Hauptfenster::Get();  // the default view; its open event starts the system

  return app.Run();
}
