// The main window: the start of a run, the language of its texts, the
// buttons, and "Beenden".
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "evaluation/ZEM2_Auswerten.h"
#include "fileformer/File_Checker.h"
#include "shell/ContPan.h"
#include "shell/Hauptfenster.h"
#include "tests/shell/window_test_support.h"

namespace {

// The start rule has 28 hyphens and the end rule 23, so a log line that equals one can never be
// taken for the other.
const std::string kStartDashes(28, '-');
const std::string kEndDashes(23, '-');

using HauptfensterTest = ShellWindowTest;

// The first Get() does the whole start: it builds and shows the window and writes both log lines
// before it returns. SetUp has just reset Module1, so SprachID is 0 and the captions come from the
// German entries.
TEST_F(HauptfensterTest, FirstStartLogsAndShowsTheGermanTexts) {
  Hauptfenster& main = Hauptfenster::Get();

  EXPECT_EQ(Log(), (std::vector<std::string>{kStartDashes, "Programm Vekplot neu gestartet."}));
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_EQ(fw::WindowCount(), 1);
  EXPECT_TRUE(main.IsVisible());

  EXPECT_EQ(main.Width(), 349);
  EXPECT_EQ(main.Height(), 349);
  EXPECT_EQ(main.Title(), "VEK ZEM-2");
  EXPECT_EQ(main.PbEnde->Caption(), "Beenden");
  EXPECT_EQ(main.PbErfassen->Caption(), "Mess-Erfassung");
  EXPECT_EQ(main.PbAuswerten->Caption(), "Mess-Auswertung");
  EXPECT_EQ(main.PbKonfig->Caption(), "Konfiguration");
  EXPECT_EQ(main.PbAuswerten->HelpTag(), "Auswertung von ZEM-2 Messdateien");
  EXPECT_EQ(main.PbErfassen->HelpTag(), "Erfassung ZEM-2 Messdaten ");
  EXPECT_TRUE(main.PbAuswerten->IsCancel());
  EXPECT_FALSE(Module1::ComNotExist);
  EXPECT_TRUE(Reachable(main.PbErfassen));
  // The configuration button lies below the window: nobody can press it.
  EXPECT_FALSE(Reachable(main.PbKonfig));
}

// The ports have to be emptied before Get(), because the start itself looks for them; the two
// ports from SetUp would otherwise leave acquisition enabled.
TEST_F(HauptfensterTest, NoSerialPortLogsFirstThenWarnsAndDisablesAcquisition) {
  SetSerialPorts({});
  // Filled from the log file at the moment the box comes up. If the warning came before the log
  // lines, this copy would lack them although the log looks complete afterwards.
  std::vector<std::string> logAtBox;
  MessageBoxSpy* spy = MessageBoxSpy::Install([&](const std::string&) { logAtBox = Log(); });
  Hauptfenster& main = Hauptfenster::Get();
  // Destroys the spy and puts the former provider back, so the pointer must not be used after
  // this. Later boxes no longer run the lambda, which holds a reference to a local variable.
  spy->Uninstall();

  EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Keine Serieller Port vorhanden."});
  EXPECT_EQ(logAtBox, (std::vector<std::string>{kStartDashes, "Programm Vekplot neu gestartet."}));
  EXPECT_TRUE(Module1::ComNotExist);
  EXPECT_FALSE(main.PbErfassen->Enabled());

  // The evaluation and "Beenden" still work.
  WhileModal([&](fw::Window&) { Click(ZEM2_Auswerten::Get().PuPrgEnde); });
  // This click opens the evaluation modally and returns only once that window has closed. The
  // callback that presses PuPrgEnde therefore has to be registered before it.
  Click(main.PbAuswerten);
  Click(main.PbEnde);
  EXPECT_EQ(Log().back(), kEndDashes);
  EXPECT_EQ(fw::OpenInstance<Hauptfenster>(), nullptr);
}

TEST_F(HauptfensterTest, LanguageFromCfgSetsTheTextsAndUnknownIndicesGiveGerman) {
  // One row per language index: stored goes into the settings file, used is what SprachID must
  // hold after the start.
  struct Case {
    int stored;
    int used;
    std::vector<std::string> texts;  // title, PbEnde, PbErfassen, PbAuswerten, PbKonfig
  };
  const std::vector<std::string> german{"VEK ZEM-2", "Beenden", "Mess-Erfassung", "Mess-Auswertung", "Konfiguration"};
  const std::vector<Case> cases{
      {0, 0, german},
      {1, 1, {"VEK ZEM-2", "End", "Meas. Collection", "Meas. Analysis", "Preferences"}},
      {2, 2, {"VEK ZEM-2", "Fin", "Mens. Collecte", "Mens. Analysis", "Configuration"}},
      {3, 3, {"VEK ZEM-2", "Fin", "Dimens. Colección", "Dimens. Evaluar", "Configuración "}},
      {7, 0, german},
      {-1, 0, german},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("SprachID " + std::to_string(c.stored));
    // SetUp runs once per test, not per round, so the globals are reset here; otherwise the
    // language of the previous row would still be set when the next file is read.
    Module1::InitializeGlobals();
    // Each setting is written as name, equals sign, value and a closing asterisk. For the row {7,
    // 0} the text ends in "$SprachID =7*", and the start must turn the 7 into 0.
    const std::string cfg = "$Baud4800_ms = 1*$Messbuff_def = 100*$widthSquares_def = 15*$SprachID =" +
                            std::to_string(c.stored) + "*";
    WriteFile(PathIn("terminal.cfg"), cfg);

    Hauptfenster& main = Hauptfenster::Get();
    EXPECT_EQ(Module1::SprachID, c.used);
    EXPECT_EQ((std::vector<std::string>{main.Title(), main.PbEnde->Caption(), main.PbErfassen->Caption(),
                                        main.PbAuswerten->Caption(), main.PbKonfig->Caption()}),
              c.texts);
    // Only the variable is mended; the file keeps what the user wrote.
    EXPECT_EQ(Cfg(), cfg);
    // Get() hands back a window that is still open. Only after closing it and letting the pending
    // events run does the next round build a new one that reads the new file.
    main.Close();
    Pump();
  }
}

// A named pipe or a link to /dev/zero as terminal.cfg neither stalls nor
// floods the start: the message, the defaults, and the file left alone.
TEST_F(HauptfensterTest, SettingsFileThatIsNoPlainFileDoesNotHoldUpTheStart) {
  const std::string cfg = PathIn("terminal.cfg");
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "fifo" : "link to /dev/zero");
    Module1::InitializeGlobals();
    ClearMessageBoxes();
    // Just one of the two calls runs per round, and both return 0 on success. The unlink at the
    // end of the round frees the name for the second kind.
    ASSERT_EQ(fifo ? ::mkfifo(cfg.c_str(), 0600) : ::symlink("/dev/zero", cfg.c_str()), 0);

    Hauptfenster& main = Hauptfenster::Get();
    EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Fehler! Cfg-Datei konnte nicht gelesen werden!"});
    EXPECT_TRUE(main.IsVisible());
    EXPECT_EQ(Log().back(), "Programm Vekplot neu gestartet.");
    // InitializeGlobals leaves Messbuff_def at 0, so the 20 shows that the defaults were really
    // put in after the failed read.
    EXPECT_EQ(Module1::Messbuff_def, 20);
    EXPECT_EQ(Module1::widthSquares_def, 15);
    struct stat st{};
    // lstat describes the link itself. stat would follow it to /dev/zero and report a device, so a
    // link that had been replaced could not be told apart this way.
    ASSERT_EQ(::lstat(cfg.c_str(), &st), 0);
    EXPECT_TRUE(fifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode));
    main.Close();
    Pump();
    ::unlink(cfg.c_str());
  }
}

// Escape reaches PbAuswerten because that button is the window's cancel button, so this covers the
// same path as a click on it.
TEST_F(HauptfensterTest, EscapeOpensTheEvaluationModallyAfterItsLogLine) {
  Hauptfenster& main = Hauptfenster::Get();
  // The checks in the callback count only if it runs. Without this flag the test would pass even
  // if no modal window ever came up.
  bool sawModal = false;
  WhileModal([&](fw::Window& w) {
    sawModal = true;
    EXPECT_EQ(&w, fw::OpenInstance<ZEM2_Auswerten>());
    EXPECT_TRUE(w.IsModal());
    EXPECT_FALSE(Reachable(main.PbEnde));  // the main window waits behind it
    EXPECT_EQ(w.Title(), "VEK ZEM-2  Auswertung");
    // Ends the modal state from inside; PressEscape below returns only after this.
    Click(ZEM2_Auswerten::Get().PuPrgEnde);
  });
  PressEscape(main);
  EXPECT_TRUE(sawModal);
  const auto log = Log();
  // Guards the next check: with fewer than three entries, log.end() - 3 would point before the
  // start of the vector.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
            (std::vector<std::string>{"Mess - Auswertung gestartet.", "Vekplot Auswertung ist gestartet.",
                                      "ZEM-2 Auswertung ist beendet."}));
  EXPECT_TRUE(main.IsOpen());
}

TEST_F(HauptfensterTest, ConfigurationButtonLogsThenOpensThePanelModally) {
  // Out of reach on screen, so its handler is called as the button would.
  Hauptfenster& main = Hauptfenster::Get();
  bool sawModal = false;
  WhileModal([&](fw::Window& w) {
    sawModal = true;
    EXPECT_EQ(&w, fw::OpenInstance<ContPan>());
    EXPECT_TRUE(w.IsModal());
    // Read while the panel is open, so the entry must have been written before the panel came up,
    // not after it was left.
    EXPECT_EQ(Log().back(), "Konfiguration ist gestartet.");
    CloseBox(w);
  });
  main.PbKonfig_Action();
  EXPECT_TRUE(sawModal);
  EXPECT_EQ(Log().back(), "Konfiguration ist gestartet.");  // the close box logs nothing
  EXPECT_EQ(fw::OpenInstance<ContPan>(), nullptr);
}

TEST_F(HauptfensterTest, BeendenAloneLogsTheEndAndClosesOnlyTheMainWindow) {
  Hauptfenster& main = Hauptfenster::Get();
  Click(main.PbEnde);
  Pump();

  EXPECT_EQ(Log(), (std::vector<std::string>{kStartDashes, "Programm Vekplot neu gestartet.",
                                             "Programm Vekplot beendet.", kEndDashes}));
  // Newest first in the file: the closing hyphens stand on top.
  const std::string file = ReadFile(PathIn("terminal.log"));
  // Takes the text up to the first line end, which is the newest entry because new ones are put on
  // top.
  const std::string firstLine = file.substr(0, file.find("\r\n"));
  // Compares the last 28 characters: 5 for the separator and 23 for the hyphens. The time stamp in
  // front is left out since it does not matter here. The line must have at least 28 characters, or
  // the unsigned subtraction wraps and substr throws.
  EXPECT_EQ(firstLine.substr(firstLine.size() - kEndDashes.size() - 5), "  -  " + kEndDashes);
  EXPECT_EQ(fw::WindowCount(), 0);
  EXPECT_EQ(fw::OpenInstance<File_Checker>(), nullptr);
}

TEST_F(HauptfensterTest, CloseBoxClosesWithoutLogLines) {
  Hauptfenster& main = Hauptfenster::Get();
  // Taken after the start, so it already holds the two start lines; the comparison below shows
  // that nothing was added to them.
  const auto before = Log();
  CloseBox(main);
  Pump();
  EXPECT_EQ(Log(), before);
  EXPECT_EQ(fw::OpenInstance<Hauptfenster>(), nullptr);
}

// Closing the file former brings up the main window while that window is itself being closed. The
// start line must stay single, which shows that the existing window was used and no second start
// took place.
TEST_F(HauptfensterTest, BeendenClosesAnOpenFileFormerWhichShowsTheOldMainWindow) {
  Hauptfenster& main = Hauptfenster::Get();
  File_Checker::Get().Show();
  Click(main.PbEnde);
  Pump();

  EXPECT_EQ(fw::OpenInstance<File_Checker>(), nullptr);
  EXPECT_EQ(fw::OpenInstance<Hauptfenster>(), nullptr);
  EXPECT_EQ(fw::WindowCount(), 0);
  const auto log = Log();
  EXPECT_EQ(CountOf(log, "Programm Vekplot neu gestartet."), 1);  // no second main window
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
            (std::vector<std::string>{"File Former gestartet.", "Programm Vekplot beendet.", kEndDashes}));
}

// PbEnde picks the windows to close by their titles, so this test first brings all three windows
// to a title that qualifies.
TEST_F(HauptfensterTest, BeendenClosesEveryWindowWithADesignTitleEvenNeighbours) {
  SetSerialPorts({});  // so the panel keeps its design title
  Hauptfenster& main = Hauptfenster::Get();
  ContPan& panel = ContPan::Get();
  ZEM2_Auswerten& evaluation = ZEM2_Auswerten::Get();
  evaluation.Show();
  // As after closing a loaded file: the evaluation shows its design title again.
  evaluation.SetTitle("ZEM-2 Messdaten Auswertung");
  // Both preconditions are asserted: with another panel title or a missing window, the count of 0
  // at the end would prove nothing about the title rule.
  ASSERT_EQ(panel.Title(), "Controll Panell");
  ASSERT_EQ(fw::WindowCount(), 3);

  Click(main.PbEnde);
  Pump();
  EXPECT_EQ(fw::WindowCount(), 0);
  EXPECT_EQ(fw::OpenInstance<ContPan>(), nullptr);
  EXPECT_EQ(fw::OpenInstance<ZEM2_Auswerten>(), nullptr);
}

// The counterpart of the test before: the same kind of window stays open, because its title is now
// "VEK ZEM-2  Auswertung" and not the design title.
TEST_F(HauptfensterTest, BeendenLeavesWindowsWithOtherTitlesOpen) {
  Hauptfenster& main = Hauptfenster::Get();
  ZEM2_Auswerten& evaluation = ZEM2_Auswerten::Get();  // carries its language title
  evaluation.Show();
  Click(main.PbEnde);
  Pump();
  EXPECT_EQ(fw::OpenInstance<Hauptfenster>(), nullptr);
  EXPECT_EQ(fw::OpenInstance<ZEM2_Auswerten>(), &evaluation);
  // PbEnde has left this window open, so the test closes it itself.
  evaluation.Close();
}

// The false result means the command was not handled here, so another handler can still take it.
TEST_F(HauptfensterTest, UntitledMenuItemIsLeftToOthers) {
  Hauptfenster& main = Hauptfenster::Get();
  EXPECT_FALSE(main.HandleMenuCommand("Untitled"));
}

}  // namespace
