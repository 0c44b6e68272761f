// The start-up sequence short of the event loop, the application's menu
// handlers and the two file types.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "acquisition/ZEM2_Erfassen.h"
#include "evaluation/ZEM2_Auswerten.h"
#include "fileformer/File_Checker.h"
#include "shell/App.h"
#include "shell/ContPan.h"
#include "shell/FileTypes.h"
#include "shell/Hauptfenster.h"
#include "shell_fixture.h"

namespace {

// A test calls StartUp itself; until then app_ is empty, so app() may only be used afterwards.
class AppTest : public shelltest::ShellFiles {
 protected:
  // What main does before it runs the event loop.
  void StartUp() {
    // The order matters: the globals are reset before anything uses them, the App exists before
    // its menu handlers are added, and the main window comes last.
    Module1::InitializeGlobals();
    FileTypes::Initialize();
    app_ = std::make_unique<App>();
    app_->AddMenuHandlers();
    Hauptfenster::Get();
  }
  void TearDown() override {
    // The base class's teardown runs while the App still exists; app_ is released only after it.
    ShellFiles::TearDown();
    app_.reset();
  }
  App& app() { return *app_; }

 private:
  std::unique_ptr<App> app_;
};

TEST_F(AppTest, StartWithoutFilesOpensOnlyTheMainWindow) {
  StartUp();
  EXPECT_EQ(&App::Get(), &app());
  EXPECT_EQ(fw::WindowCount(), 1);
  EXPECT_EQ(fw::OpenInstance<Hauptfenster>(), fw::WindowAt(0));
  EXPECT_EQ(ReadFile("terminal.cfg"), Module1::SetCfgDefLine() + "\r\n");
  const std::string stamp = "2024-05-06 07:08:09  -  ";
  // The start makes two stamped entries: the message followed by a blank line, then 28 dashes
  // followed by two blank lines.
  EXPECT_EQ(ReadFile("terminal.log"), stamp + "Programm Vekplot neu gestartet.\r\n" + "\r\n" + stamp +
                                          std::string(28, '-') + "\r\n\r\n\r\n");

  const fw::FileType* any = fw::FindFileType("any");
  ASSERT_NE(any, nullptr);
  EXPECT_EQ(any->extensions, "");
  EXPECT_EQ(any->macType, "????");
  EXPECT_EQ(any->macCreator, "????");
  const fw::FileType* text = fw::FindFileType("text/plain");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->macType, "");
  EXPECT_EQ(text->macCreator, "");
  EXPECT_EQ(fw::FindFileType("myfiletype"), nullptr);
}

// The application hands every window the same menu bar: two menus, the quit
// item set apart from the others.
TEST_F(AppTest, EveryWindowShowsTheApplicationsMenuBar) {
  StartUp();
  // Flattens a menu bar into one list, a menu's title marked by a colon and a separator shown as
  // "-", so a single comparison covers nesting, order and the separator.
  auto menuBar = [](fw::Window& w) {
    std::vector<std::string> shown;
    for (QAction* menu : static_cast<QMainWindow*>(w.Widget())->menuBar()->actions()) {
      shown.push_back(menu->text().toStdString() + ":");
      for (QAction* item : menu->menu()->actions())
        shown.push_back(item->isSeparator() ? "-" : item->text().toStdString());
    }
    return shown;
  };
  const std::vector<std::string> expected{"Ablage:", "Öffnen...", "Einstellungen...", "-", "Beenden",
                                          "Hilfe:", "Handbuch", "Info"};
  EXPECT_EQ(menuBar(Hauptfenster::Get()), expected);
  // The list is built before the loop body runs, so all four windows are open beside the main
  // window when the first one is compared.
  for (fw::Window* w :
       std::vector<fw::Window*>{&ContPan::Get(), &ZEM2_Erfassen::Get(), &ZEM2_Auswerten::Get(), &File_Checker::Get()}) {
    EXPECT_EQ(menuBar(*w), expected) << w->Title();
    w->Close();
  }
  Pump();
}

TEST_F(AppTest, OptionContolOpensTheControlPanelModally) {
  StartUp();
  const std::string logBefore = ReadFile("terminal.log");
  bool shown = false;
  // The callback is set before the action because _OptionContol_Action returns only once the panel
  // is closed, which happens in here.
  WhileModal([&](fw::Window& w) {
    shown = true;
    EXPECT_EQ(&w, fw::OpenInstance<ContPan>());
    EXPECT_TRUE(w.IsModal());
    w.Close();
  });
  EXPECT_FALSE(app()._OptionContol_Action());
  EXPECT_TRUE(shown);
  EXPECT_EQ(fw::OpenInstance<ContPan>(), nullptr);
  // The menu writes no "Konfiguration ist gestartet." line; that is the button's.
  EXPECT_EQ(ReadFile("terminal.log").find("Konfiguration"), std::string::npos);
  // An empty log would pass the search above without proving anything.
  EXPECT_NE(logBefore, "");
}

TEST_F(AppTest, OtherHandlersDoNothingAndAnswerFalse) {
  StartUp();
  const std::string cfg = ReadFile("terminal.cfg");
  const std::string log = ReadFile("terminal.log");

  // One dialog without a chosen path and one with a real file: the handler answers false both
  // times and leaves the file's contents alone.
  AnswerNextOpenDialog(std::nullopt);
  EXPECT_FALSE(app()._FileOpen_Action());
  WriteFile("picked.vek", "data");
  AnswerNextOpenDialog(PathIn("picked.vek"));
  EXPECT_FALSE(app()._FileOpen_Action());
  int opened = 0;
  for (const auto& request : DialogRequests())
    if (request.kind == "open") {
      ++opened;
      EXPECT_EQ(request.fileType, "myfiletype");
    }
  EXPECT_EQ(opened, 2);
  EXPECT_FALSE(app()._HelpInfo_Action());
  EXPECT_FALSE(app()._HelpManual_Action());
  EXPECT_FALSE(app()._FileQuit_Action());
  Menu("HelpInfo");
  Menu("HelpManual");

  EXPECT_EQ(fw::WindowCount(), 1);
  EXPECT_FALSE(app().QuitRequested());
  EXPECT_EQ(ReadFile("picked.vek"), "data");
  EXPECT_EQ(ReadFile("terminal.cfg"), cfg);
  EXPECT_EQ(ReadFile("terminal.log"), log);
}

TEST_F(AppTest, FileQuitFromTheMainWindowQuitsWithoutALogLine) {
  StartUp();
  const std::string log = ReadFile("terminal.log");
  // The handler called on its own leaves QuitRequested false, as the test above shows, so the quit
  // has to come from the menu route with the main window open.
  Menu("FileQuit");
  EXPECT_TRUE(app().QuitRequested());
  EXPECT_EQ(ReadFile("terminal.log"), log);
}

}  // namespace
