// The control panel: what it shows, what OK and "File Form" store, and that
// every way out saves terminal.cfg.
#include <string>
#include <vector>

#include "fileformer/File_Checker.h"
#include "shell/App.h"
#include "shell/ContPan.h"
#include "shell/Hauptfenster.h"
#include "tests/shell/window_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/output_targets.h"

namespace {

class ContPanTest : public ShellWindowTest {
 protected:
  // The run starts as usual; the panel then sees the settings of Module1.
  void StartProgram() {
    Hauptfenster::Get();
    // Messages from the start are dropped, so the lists compared later hold only what the panel
    // and later steps showed.
    ClearMessageBoxes();
  }
  // Rows, Settings and SetSettings share one order: baud, bits, parity, stop bit, port, language.
  // A test can therefore compare their lists directly.
  static std::vector<int> Rows(const ContPan& p) {
    return {p.pop_baud->ListIndex(),    p.pop_bits->ListIndex(),       p.pop_parity->ListIndex(),
            p.pop_stopbit->ListIndex(), p.pop_serialport->ListIndex(), p.PmSprache->ListIndex()};
  }
  static std::vector<int> Settings() {
    return {Module1::GL_Baud_Raten, Module1::GL_Bits,     Module1::GL_Parity,
            Module1::GL_Stop,       Module1::SerialPortId, Module1::SprachID};
  }
  // The list must hold six values; they are read by index without a check.
  static void SetSettings(const std::vector<int>& v) {
    Module1::GL_Baud_Raten = v[0];
    Module1::GL_Bits = v[1];
    Module1::GL_Parity = v[2];
    Module1::GL_Stop = v[3];
    Module1::SerialPortId = v[4];
    Module1::SprachID = v[5];
  }
  // The entry has to be given with the exact blanks of the saved text, such as "$ Feld_Anzahl =
  // 1*".
  bool CfgHas(const std::string& entry) const { return Cfg().find(entry) != std::string::npos; }
};

// A settings folder on a full disk: the start's log lines, the panel's and
// its two writes of the settings (at OK and as it closes) all fail. Each of
// the two files is said once, in a box of its own, not once per entry, and
// the older files stay as they were.
TEST_F(ContPanTest, AFullSettingsFolderIsSaidOnceForTheLogAndOnceForTheSettings) {
  Module1::SetCfgDefParam();
  const std::string settings = Module1::SetCfgAktLine() + "\r\n";  // a valid file, read and left alone
  std::string entries;
  for (int i = 0; i < 3; ++i) entries += "2024-05-06 07:08:0" + std::to_string(i) + "  -  an older entry\r\n";
  WriteFile("terminal.cfg", settings);
  WriteFile("terminal.log", entries);
  Module1::InitializeGlobals();
  {
    const FileSizeLimit full(100);  // no room for either file's new text
    Hauptfenster::Get();
    EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Fehler! Log-Datei konnte nicht geschrieben werden!"});
    ClearMessageBoxes();
    ContPan& p = ContPan::Get();
    p.Bez_Pannel->SetValue(1);
    Choose(p.pop_baud, 6);
    Click(p.OK);
    Module1::PutInLog("Noch ein Eintrag.");
  }
  EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Fehler! Cfg-Datei konnte nicht geschrieben werden!"});
  EXPECT_EQ(fw::OpenInstance<ContPan>(), nullptr);
  EXPECT_EQ(Module1::GL_Baud_Raten, 6);  // in force for this run
  EXPECT_EQ(Cfg(), settings);
  EXPECT_EQ(ReadFile(PathIn("terminal.log")), entries);
  EXPECT_TRUE(PendingFilesIn(Dir()).empty());
}

TEST_F(ContPanTest, OpensWithTranslatedTextsFilledPopupsAndFramingDefaults) {
  StartProgram();
  // Set after the start and before the panel opens, because opening is what replaces empty framing
  // texts with their defaults.
  Module1::Satz_Start = "";
  Module1::Satz_Stop = "  ";  // blanks are a value, not empty
  Module1::Feld_Trenn = "";
  Module1::Pos_inSatz = "";
  Module1::Feld_Anzahl = "";
  ContPan& p = ContPan::Get();

  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_FALSE(Module1::ComNotExist);
  EXPECT_EQ(p.Width(), 306);
  EXPECT_EQ(p.Height(), 395);
  EXPECT_EQ(p.Title(), "VEK-ZEM2 Control Panel");
  EXPECT_EQ(p.Bez_Pannel->Caption(0), "Allgemeine");
  EXPECT_EQ(p.Bez_Pannel->Caption(1), "Schnitstelle");
  EXPECT_EQ(p.Bez_Pannel->Caption(2), "Messdaten");
  EXPECT_EQ(p.Bez_Kennung->Caption(), "Merkmale");
  EXPECT_EQ(p.Bez_SerialPort->Text(), "SerialPort");
  EXPECT_EQ(p.Bez_SerialPort1->Text(), "SerialPort:");
  EXPECT_EQ(p.anz_felder->Text(), "Anz. Felder:");

  EXPECT_EQ(p.Satzstart->Text(), "(");
  EXPECT_EQ(p.Satzstop->Text(), "  ");
  EXPECT_EQ(p.Trennzeichen->Text(), ";");
  EXPECT_EQ(p.Text_Pos_inSatz->Text(), "1");
  EXPECT_EQ(p.Text_Anz_Felder->Text(), "1");
  // The defaults go into Module1 at opening, not only into the fields. That is why even the close
  // box saves them.
  EXPECT_EQ(Module1::Satz_Start, "(");
  EXPECT_EQ(Module1::Feld_Anzahl, "1");

  ASSERT_EQ(p.pop_baud->ListCount(), 14);
  EXPECT_EQ(p.pop_baud->List(0), "300");
  EXPECT_EQ(p.pop_baud->List(13), "57600");
  EXPECT_EQ(p.pop_bits->ListCount(), 4);
  EXPECT_EQ(p.pop_parity->List(2), "GP");
  EXPECT_EQ(p.pop_stopbit->List(1), "1.5 St.");
  ASSERT_EQ(p.pop_serialport->ListCount(), 2);
  // The row number is also the port number, so SerialPortId can hold the row as it is.
  EXPECT_EQ(p.pop_serialport->List(1), fw::SerialPortName(1));
  ASSERT_EQ(p.PmSprache->ListCount(), 4);
  EXPECT_EQ(p.PmSprache->List(2), "Français");

  // Each control sits in its container on its tab.
  EXPECT_EQ(p.Bez_Kennung->Container(), p.Bez_Pannel);
  // Tab numbers start at 0, so this is the third tab, "Messdaten".
  EXPECT_EQ(p.Bez_Kennung->TabIndex(), 2);
  EXPECT_EQ(p.BT_Fileformat->Container(), p.Bez_Kennung);
  EXPECT_EQ(p.pop_baud->Container(), p.Bez_Parameter);
  EXPECT_FALSE(Reachable(p.pop_baud));  // the first tab is shown
  EXPECT_TRUE(Reachable(p.PmSprache));

  // The close box takes nothing from the controls but saves the defaults.
  const std::string before = Module1::SetCfgAktLine();
  CloseBox(p);
  EXPECT_EQ(Cfg(), before + "\r\n");
  EXPECT_TRUE(CfgHas("$Satz_Start =(*"));
  // The two blanks do reach the file, although reading it back trims a value of blanks to an empty
  // one.
  EXPECT_TRUE(CfgHas("$Satz_Stop =  *"));
  EXPECT_TRUE(CfgHas("$ Feld_Anzahl = 1*"));
  EXPECT_EQ(fw::OpenInstance<ContPan>(), nullptr);
}

TEST_F(ContPanTest, StoredIndicesOutsideTheRowsShowRowZeroAndOkStoresTheShownRow) {
  struct Case {
    std::vector<int> stored;  // baud, bits, parity, stop, port, language
    std::vector<int> shown;
  };
  // The first case is the last row of each list, the second lies one past it, the third below 0.
  // With two ports a stored 2 shows row 1, while the other lists fall back to row 0.
  const std::vector<Case> cases{
      {{13, 3, 2, 2, 1, 3}, {13, 3, 2, 2, 1, 3}},
      {{14, 4, 3, 3, 2, 4}, {0, 0, 0, 0, 1, 0}},  // a port beyond the list: the last port
      {{-1, -2, -1, -1, -1, -1}, {0, 0, 0, 0, 0, 0}},
  };
  StartProgram();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stored));
    SetSettings(c.stored);
    ContPan& p = ContPan::Get();
    EXPECT_EQ(Rows(p), c.shown);
    Click(p.OK);
    // OK stores what is shown even when nothing was chosen, so a stored -1 becomes 0.
    EXPECT_EQ(Settings(), c.shown);
    // The panel has to be gone before the next round, since Get must open a new one that reads the
    // new settings.
    EXPECT_EQ(fw::OpenInstance<ContPan>(), nullptr);
  }
}

TEST_F(ContPanTest, OkStoresTheControlsAndAsksForARestartInTheNewLanguage) {
  struct Case {
    int active, chosen;
    std::vector<std::string> boxes;
  };
  // The message appears only when the language changes, and in the chosen language: going from 1
  // to 0 gives the German text.
  const std::vector<Case> cases{
      {0, 0, {}},
      {1, 0, {"Programm neu starten."}},
      {0, 1, {"Program to restart."}},
      {0, 2, {"Redémarrer le programme."}},
      {2, 3, {"Programa para reiniciar."}},
  };
  StartProgram();
  for (const Case& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.active) + " to " + std::to_string(c.chosen));
    ClearMessageBoxes();
    // Empty settings make the panel open with "(" and "1". The typed text is added behind these,
    // hence "( " and "12" further down.
    Module1::Satz_Start = "";
    Module1::Feld_Anzahl = "";
    Module1::SprachID = c.active;
    ContPan& p = ContPan::Get();
    if (c.chosen != c.active) Choose(p.PmSprache, c.chosen);
    // The controls of the other tabs can't be reached while the first one is shown, so the tab is
    // switched before each group.
    p.Bez_Pannel->SetValue(1);
    Choose(p.pop_baud, 6);
    Choose(p.pop_serialport, 1);
    p.Bez_Pannel->SetValue(2);
    Type(p.Satzstart, " ");  // typed blanks are kept
    // SetText replaces the content, where Type adds to it; this is how the field becomes empty.
    p.Trennzeichen->SetText("");
    Type(p.Text_Anz_Felder, "2");
    Click(p.OK);

    EXPECT_EQ(MessageBoxes(), c.boxes);
    EXPECT_EQ(Module1::SprachID, c.chosen);
    EXPECT_EQ(Module1::GL_Sprache, c.chosen);
    EXPECT_EQ(Module1::GL_Baud_Raten, 6);
    EXPECT_EQ(Module1::SerialPortId, 1);
    EXPECT_EQ(Module1::Satz_Start, "( ");
    // OK stores the emptied field as it is. The default ";" comes back only when the panel opens
    // again.
    EXPECT_EQ(Module1::Feld_Trenn, "");
    EXPECT_EQ(Module1::Feld_Anzahl, "12");
    // Comparing the whole file shows that it was saved after the controls were stored.
    EXPECT_EQ(Cfg(), Module1::SetCfgAktLine() + "\r\n");
    EXPECT_TRUE(CfgHas("$SprachID =" + std::to_string(c.chosen) + "*"));
    EXPECT_EQ(Log().back(), "Konfiguration ist beendet.");
    EXPECT_EQ(fw::OpenInstance<ContPan>(), nullptr);
  }
  // An emptied field shows its default again at the next opening.
  EXPECT_EQ(ContPan::Get().Trennzeichen->Text(), ";");
}

TEST_F(ContPanTest, FileFormStoresAllButFieldCountKeepsTheLanguageAndSwapsWindows) {
  StartProgram();
  // Opening turns the empty count into "1", and typing 7 makes the field read "17". The check
  // below for "1" thus shows that this button leaves the field unread.
  Module1::Feld_Anzahl = "";
  // Keeps hold of the window from before the swap, to show later that the same one returns.
  Hauptfenster& main = Hauptfenster::Get();
  ContPan& p = ContPan::Get();
  Choose(p.PmSprache, 1);
  p.Bez_Pannel->SetValue(1);
  Choose(p.pop_baud, 6);
  Choose(p.pop_bits, 3);
  Choose(p.pop_parity, 0);
  Choose(p.pop_stopbit, 0);
  p.Bez_Pannel->SetValue(2);
  Type(p.Satzstart, "X");
  Type(p.Text_Pos_inSatz, "4");
  Type(p.Text_Anz_Felder, "7");
  Click(p.BT_Fileformat);

  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_EQ(Module1::GL_Baud_Raten, 6);
  EXPECT_EQ(Module1::GL_Bits, 3);
  // The choice goes into GL_Sprache alone. SprachID, and with it the saved file, keeps the old
  // language, and no restart message appears.
  EXPECT_EQ(Module1::GL_Sprache, 1);
  EXPECT_EQ(Module1::SprachID, 0);
  EXPECT_EQ(Module1::Satz_Start, "(X");
  EXPECT_EQ(Module1::Pos_inSatz, "14");
  EXPECT_EQ(Module1::Feld_Anzahl, "1");  // as the opening left it
  EXPECT_TRUE(CfgHas("$SprachID =0*"));
  EXPECT_TRUE(CfgHas("$Satz_Start =(X*"));
  EXPECT_TRUE(CfgHas("$ Feld_Anzahl = 1*"));
  const auto log = Log();
  // Only the last two lines are compared, as the log already holds those of the start.
  EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
            (std::vector<std::string>{"File Checker gestartet.", "File Former gestartet."}));

  EXPECT_EQ(fw::OpenInstance<ContPan>(), nullptr);
  EXPECT_TRUE(main.IsOpen());
  // The main window is hidden, not closed, which is what allows it to come back.
  EXPECT_FALSE(main.IsVisible());
  File_Checker* former = fw::OpenInstance<File_Checker>();
  ASSERT_NE(former, nullptr);
  EXPECT_TRUE(former->IsVisible());
  EXPECT_FALSE(former->IsModal());
  EXPECT_EQ(former->Title(), "Vekplot File Former");
  // The rows chosen above appear here as text: baud row 6 is 4800, bits row 3 is 8 Bit, parity row
  // 0 is NP and stop row 0 is 1 St.
  EXPECT_EQ(former->Status_Anz->Text(), "File Former gestartet. Port: 4800,8 Bit,NP,1 St.;");

  // Closing the File Former brings the same main window back.
  CloseBox(*former);
  EXPECT_TRUE(main.IsVisible());
  // A main window made anew would write its start line a second time.
  EXPECT_EQ(CountOf(Log(), "Programm Vekplot neu gestartet."), 1);
}

TEST_F(ContPanTest, WithoutSerialPortItShowsDesignTextsAndStoresNothing) {
  // The ports have to be gone before the panel opens, because opening it is what looks for them.
  SetSerialPorts({});
  StartProgram();
  Module1::Satz_Start = "";
  // Taken with Satz_Start empty, so a default filled in by the panel would show up as a
  // difference.
  const std::string settings = Module1::SetCfgAktLine();
  ContPan& p = ContPan::Get();

  EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Keine Serieller Port vorhanden."});
  EXPECT_TRUE(Module1::ComNotExist);
  EXPECT_EQ(p.Title(), "Controll Panell");
  EXPECT_EQ(p.Bez_Pannel->Caption(1), "Schnittstellen");
  EXPECT_EQ(p.pop_baud->ListCount(), 0);
  // Without a port the lists get no rows, not even the languages, which have nothing to do with
  // ports.
  EXPECT_EQ(p.PmSprache->ListCount(), 0);
  EXPECT_EQ(p.Satzstart->Text(), "");
  EXPECT_EQ(Module1::Satz_Start, "");

  Click(p.OK);
  EXPECT_EQ(Module1::SetCfgAktLine(), settings);
  // The controls are not stored, but the file is still written and the log line still added.
  EXPECT_EQ(Cfg(), settings + "\r\n");
  EXPECT_EQ(Log().back(), "Konfiguration ist beendet.");

  // "File Form" likewise stores nothing, and the File Former knows there is no port.
  ContPan& again = ContPan::Get();
  again.Bez_Pannel->SetValue(2);
  Click(again.BT_Fileformat);
  EXPECT_EQ(Module1::SetCfgAktLine(), settings);
  File_Checker* former = fw::OpenInstance<File_Checker>();
  ASSERT_NE(former, nullptr);
  EXPECT_EQ(former->Status_Anz->Text(), "File Former gestartet. Kein serieller Port vorhanden. ");
  EXPECT_FALSE(former->BT_Open_Port->Enabled());
}

TEST_F(ContPanTest, OptionContolFromTheMenuOpensThePanelModally) {
  App app;  // the program's application object, as the start-up makes it
  // The handlers are added before the main window opens, the same order as in the start-up.
  app.AddMenuHandlers();
  StartProgram();
  Hauptfenster& main = Hauptfenster::Get();
  const auto logBefore = Log();
  bool sawModal = false;
  // Has to be set before the menu call below, which returns only once the panel is closed.
  WhileModal([&](fw::Window& w) {
    sawModal = true;
    EXPECT_EQ(&w, fw::OpenInstance<ContPan>());
    EXPECT_TRUE(w.IsModal());
    // While the panel is modal, the buttons of the main window can't be used.
    EXPECT_FALSE(Reachable(main.PbEnde));
    CloseBox(w);
  });
  Menu("OptionContol");
  EXPECT_TRUE(sawModal);
  EXPECT_EQ(fw::OpenInstance<ContPan>(), nullptr);
  // The close box saves the settings in the modal case too.
  EXPECT_EQ(Cfg(), Module1::SetCfgAktLine() + "\r\n");
  // "Konfiguration ist gestartet." belongs to the hidden button alone.
  EXPECT_EQ(Log(), logBefore);
}

}  // namespace
