/*
 * Opens the acquisition window on made-up serial port lists and checks what it shows, how it
 * closes and what it leaves in the Module1 globals. A test sets the ports and globals first and
 * then calls W::Get(), since the window's state is checked right after that call. For modal runs
 * the script is handed to WhileModal before ShowModal or the opening click, because those return
 * only after the window has closed. Module1 is the shared state: the fixture's SetUp fills it
 * anew, and port and device choices change it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "erfassen_support.h"
#include "shell/ContPan.h"
#include "shell/Hauptfenster.h"

namespace {

using W = ZEM2_Erfassen;

// No WhileModal script is given, so ShowModal can return only because the window closes itself.
// The empty log shows that this way out writes no leaving line, unlike a click on PuPrgEnde.
TEST_F(ErfassenTest, WithoutPortShowsMessageAndCloses) {
  SetSerialPorts({});
  W::Get().ShowModal();  // returns: the window closed itself
  EXPECT_EQ(MessageBoxes(), (std::vector<std::string>{"Keine Serieller Port vorhanden."}));
  EXPECT_TRUE(Module1::ComNotExist);
  EXPECT_EQ(fw::OpenInstance<W>(), nullptr);
  EXPECT_EQ(Log(), "");
}

TEST_F(ErfassenTest, DesignValuesAndControls) {
  SetSerialPorts({"/dev/ttyVEK0"});
  W& w = W::Get();
  EXPECT_EQ(w.Width(), 744);
  EXPECT_EQ(w.Height(), 470);
  // Name, left, top, width, height, and the name of the enclosing group box, empty for a control
  // that sits directly in the window.
  struct Row {
    const char* name;
    int l, t, wd, h;
    const char* inside;
  };
  const std::vector<Row> rows = {
      {"GraphCanvas", 14, 12, 541, 323, ""},        {"EditField1", 14, 422, 541, 22, ""},
      {"ControlBox", 572, 191, 152, 217, ""},       {"PushButton1", 586, 493, 115, 23, ""},
      {"StaticText1", 592, 210, 66, 14, "ControlBox"}, {"Erf_StAnzahl", 592, 262, 92, 14, "ControlBox"},
      {"StMesswert", 592, 230, 100, 20, "ControlBox"}, {"StAnzMesswerte", 592, 280, 100, 20, "ControlBox"},
      {"StAnzMesswerte1", 592, 330, 100, 20, "ControlBox"}, {"StaticText11", 592, 312, 92, 14, "ControlBox"},
      {"StEinheit", 713, 154, 43, 16, ""},          {"GroupBox1", 14, 345, 541, 72, ""},
      {"Horiz", 28, 393, 186, 16, "GroupBox1"},     {"Erf_StBereich", 31, 367, 83, 12, "GroupBox1"},
      {"Erf_StWertebereich", 253, 367, 165, 12, "GroupBox1"}, {"PosInMess", 247, 393, 270, 16, "GroupBox1"},
      {"StPosition", 415, 362, 58, 20, "GroupBox1"}, {"StWertebereich1", 126, 362, 50, 20, "GroupBox1"},
      {"StComStatus", 572, 422, 152, 22, ""},       {"GroupBox3", 572, 12, 152, 164, ""},
      {"SerielStop", 595, 106, 97, 25, "GroupBox3"}, {"SerielStart", 595, 76, 97, 25, "GroupBox3"},
      {"PuPrgEnde", 595, 137, 98, 24, "GroupBox3"}, {"pm_ger", 785, 31, 97, 19, ""},
      {"pop_serialport", 595, 44, 97, 20, "GroupBox3"}, {"stMessreiheNr", 592, 367, 82, 14, "ControlBox"},
      {"txtMessreiheNr", 670, 364, 22, 20, "ControlBox"},
  };
  // Every edit field is disabled; "Stoppen" is until a run starts.
  const std::set<std::string> disabled = {"EditField1",     "PushButton1", "StMesswert",      "StAnzMesswerte",
                                          "StAnzMesswerte1", "StEinheit",   "StPosition",      "StWertebereich1",
                                          "StComStatus",     "SerielStop",  "txtMessreiheNr"};
  // Both sets work by name: a listed control must be disabled or hidden, an unlisted one enabled
  // or visible. PushButton1 and StEinheit stand in both.
  const std::set<std::string> hidden = {"PushButton1", "StEinheit"};
  // Rows and controls are paired by index, so the sizes must agree before the loop. A control
  // created in another place shifts the pairs after it.
  ASSERT_EQ(w.Controls().size(), rows.size());  // plus the serial control and the timer: 29
  for (size_t i = 0; i < rows.size(); ++i) {
    const fw::Control& c = *w.Controls()[i];
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(c.Enabled(), !disabled.count(rows[i].name));
    EXPECT_EQ(c.Visible(), !hidden.count(rows[i].name));
    EXPECT_EQ(c.Name(), rows[i].name);
    EXPECT_EQ(c.Left(), rows[i].l);
    EXPECT_EQ(c.Top(), rows[i].t);
    EXPECT_EQ(c.Width(), rows[i].wd);
    EXPECT_EQ(c.Height(), rows[i].h);
    EXPECT_EQ(c.Container() ? c.Container()->Name() : std::string(), rows[i].inside);
  }
  EXPECT_FALSE(w.PushButton1->Visible());
  EXPECT_FALSE(w.StEinheit->Visible());
  EXPECT_EQ(w.StEinheit->Text(), "µT");
  // Its left edge at 785 lies past the window width of 744.
  EXPECT_FALSE(Reachable(w.pm_ger));  // right of the visible area
  EXPECT_EQ(w.Horiz->Value(), 250);
  EXPECT_EQ(w.PosInMess->Value(), 50);
  EXPECT_EQ(w.Messtream_start_pos, 100);
  EXPECT_FALSE(w.Timer1->Enabled());
  EXPECT_EQ(w.Timer1->Mode(), 2);
  EXPECT_EQ(w.Timer1->Period(), 1000);
  // Chart geometry and the one chart picture.
  EXPECT_EQ(w.X_pos_max, 541);
  EXPECT_EQ(w.Y_pos_max, 323);
  EXPECT_EQ(w.Messbuff_max, 500);
  EXPECT_EQ(w.Messbuff_min, 11);
  // Whole squares across the chart: 541 / 15 = 36.07, cut to 36, with the square size from SetUp.
  EXPECT_EQ(w.X_Achse_AnzSquares, 36);
  EXPECT_EQ(w.MulEinheit, 1);
  EXPECT_EQ(w.Messbuffer.Count(), 1);
  ASSERT_TRUE(Module1::GraffBuffer);
  EXPECT_EQ(Module1::GraffBuffer->Width(), 541);
  EXPECT_EQ(Module1::GraffBuffer->Height(), 323);
  // Devices: five rows, the first selected, its settings not applied.
  ASSERT_EQ(w.pm_ger->ListCount(), 5);
  EXPECT_EQ(w.pm_ger->List(0), "3D-DUX");
  EXPECT_EQ(w.pm_ger->List(4), "Orbel");
  EXPECT_EQ(w.pm_ger->ListIndex(), 0);
  // Row 0 is selected but its commands are still empty. A later SetListIndex(0) fills them, as
  // DeviceChoiceNeverOpensAPanel shows.
  EXPECT_EQ(w.start_commando, "");
  EXPECT_EQ(w.stop_commando, "");
  EXPECT_FALSE(w.start_mod);
  EXPECT_TRUE(w.SerielStart->HasFocus());
  EXPECT_TRUE(w.SerielStart->Enabled());
  EXPECT_FALSE(w.SerielStop->Enabled());
  EXPECT_TRUE(w.PuPrgEnde->Enabled());
  EXPECT_EQ(w.StComStatus->Text(), "");
  EXPECT_FALSE(Module1::ComNotExist);
}

// With squares of 20 the count is 541 / 20 = 27.05, cut to 27. The picture put in beforehand
// differs in width and height, so 541 by 323 afterwards means that the window put in its own.
TEST_F(ErfassenTest, SquaresFollowSquareSizeAndPictureIsReplaced) {
  SetSerialPorts({"/dev/ttyVEK0"});
  Module1::widthSquares_def = 20;
  Module1::GraffBuffer = fw::NewPicture(530, 392);
  W& w = W::Get();
  EXPECT_EQ(w.X_Achse_AnzSquares, 27);
  EXPECT_EQ(Module1::GraffBuffer->Width(), 541);
  EXPECT_EQ(Module1::GraffBuffer->Height(), 323);
}

// SprachID is set before Get(), because the captions are read right after it. The title, GroupBox3
// and stMessreiheNr are expected to be the same in both languages.
TEST_F(ErfassenTest, CaptionsInTwoLanguages) {
  struct Case {
    int sprache;
    const char *status, *start, *stop, *leave;
  };
  for (const Case& c : {Case{0, "Messdaten Erfassung gestartet.", "Starten", "Stoppen", "Verlassen"},
                        Case{1, "Data acquisition started.", "Start", "Stop", "Complete"}}) {
    SCOPED_TRACE(c.sprache);
    SetSerialPorts({"/dev/ttyVEK0"});
    Module1::SprachID = c.sprache;
    W& w = W::Get();
    EXPECT_EQ(w.Title(), "VEK ZEM-2 Erfassung");
    EXPECT_EQ(w.EditField1->Text(), c.status);
    EXPECT_EQ(w.SerielStart->Caption(), c.start);
    EXPECT_EQ(w.SerielStop->Caption(), c.stop);
    EXPECT_EQ(w.PuPrgEnde->Caption(), c.leave);
    EXPECT_EQ(w.GroupBox3->Caption(), "Auswahl:");
    EXPECT_EQ(w.stMessreiheNr->Text(), "Messreihe-Nr.:");
    EXPECT_EQ(w.ControlBox->Caption(), Module1::ControlBox_caption(c.sprache));
    EXPECT_EQ(w.Erf_StWertebereich->Text(), Module1::Erf_StWertebereich_Text(c.sprache));
    // This window has to be gone before the next round calls Get(), which must build one in the
    // other language.
    w.Close();
    Pump();
  }
}

// The stored index is brought into the range of the list, 0 to 1 with two ports: 2 and 7 become 1,
// -3 becomes 0. The result also goes back to Module1, so a value out of range does not outlive the
// opening.
TEST_F(ErfassenTest, PortPreselectionAndChoice) {
  struct Case {
    int stored, selected;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{7, 1}, Case{-3, 0}}) {
    SCOPED_TRACE(c.stored);
    SetSerialPorts({"/dev/ttyVEK0", "/dev/ttyVEK1"});
    Module1::SerialPortId = c.stored;
    W& w = W::Get();
    ASSERT_EQ(w.pop_serialport->ListCount(), 2);
    EXPECT_EQ(w.pop_serialport->List(0), fw::SerialPortName(0));
    EXPECT_EQ(w.pop_serialport->ListIndex(), c.selected);
    EXPECT_EQ(Module1::SerialPortId, c.selected);  // code's selection runs Change
    // 1 - selected is the other of the two rows, so the choice is a real change in each case.
    Choose(w.pop_serialport, 1 - c.selected);
    EXPECT_EQ(Module1::SerialPortId, 1 - c.selected);
    w.Close();
    Pump();
  }
}

TEST_F(ErfassenTest, LeavingWritesLogLineAndReturnsFromModal) {
  SetSerialPorts({"/dev/ttyVEK0"});
  // Handed over before ShowModal, which blocks until the click below closes the window. The
  // reference cast throws if some other window is the modal one.
  WhileModal([this](fw::Window& win) {
    auto& w = dynamic_cast<W&>(win);
    Click(w.PuPrgEnde);
  });
  W::Get().ShowModal();
  EXPECT_EQ(fw::OpenInstance<W>(), nullptr);
  EXPECT_TRUE(LogHas("ZEM-2 Erfassung ist beendet."));
  EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(ErfassenTest, OpensModallyFromTheMainWindow) {
  SetSerialPorts({"/dev/ttyVEK0"});
  Hauptfenster& main = Hauptfenster::Get();
  bool wasModal = false;
  WhileModal([&](fw::Window& win) {
    auto& w = dynamic_cast<W&>(win);
    wasModal = w.IsModal();
    EXPECT_FALSE(Reachable(main.PbErfassen));  // the main window takes no input meanwhile
    Click(w.PuPrgEnde);
  });
  Click(main.PbErfassen);
  EXPECT_TRUE(wasModal);
  EXPECT_EQ(fw::OpenInstance<W>(), nullptr);
  const std::string log = Log();
  // find returns npos, the largest value, for a missing text. Without these checks a missing start
  // line would let the comparison below pass.
  ASSERT_NE(log.find("ZEM-2 Erfassung ist beendet."), std::string::npos);
  ASSERT_NE(log.find("Mess-Erfassung gestartet."), std::string::npos);
  EXPECT_LT(log.find("ZEM-2 Erfassung ist beendet."), log.find("Mess-Erfassung gestartet."));  // newest on top
  main.Close();
  Pump();
}

TEST_F(ErfassenTest, MenuCommandsOverTheWindow) {
  SetSerialPorts({"/dev/ttyVEK0"});
  int appPanels = 0;
  // A handler for the same command at application level. Its counter must stay 0 while the window
  // is open.
  fw::Application::Instance().AddMenuHandler("OptionContol", [&] {
    ++appPanels;
    return true;
  });
  int panels = 0;
  WhileModal([&](fw::Window& win) {
    auto& w = dynamic_cast<W&>(win);
    // A second script, for the panel that opens on top of the window. It is set before the menu
    // command, which comes back only when the panel is closed.
    WhileModal([&](fw::Window& panel) {
      ++panels;
      EXPECT_EQ(&panel, fw::OpenInstance<ContPan>());
      panel.Close();
    });
    Menu("OptionContol");
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(appPanels, 0);  // the window's handler took the command
    Menu("FileQuit");         // swallowed: the program keeps running
    EXPECT_FALSE(fw::Application::Instance().QuitRequested());
    EXPECT_TRUE(w.IsOpen());
    AnswerNextOpenDialog(PathIn("whatever.txt"));
    Menu("FileOpen");  // the choice is not used
    Menu("HelpManual");
    Menu("HelpInfo");
    EXPECT_TRUE(w.IsOpen());
    Click(w.PuPrgEnde);
  });
  W::Get().ShowModal();
  EXPECT_EQ(panels, 1);
  EXPECT_TRUE(MessageBoxes().empty());
}

// The popup already stands on row 0 after opening, so setting row 0 again shows that the same row
// still applies its settings. With no panel open the port index is kept within the list: 7 becomes
// 1, the last of two rows.
TEST_F(ErfassenTest, DeviceChoiceNeverOpensAPanel) {
  SetSerialPorts({"/dev/ttyVEK0", "/dev/ttyVEK1"});
  Module1::SerialPortId = 1;
  W& w = W::Get();
  Module1::SerialPortId = 7;  // beyond the list, as a hand-edited terminal.cfg can hold it
  // The popup lies outside the visible area, so only code can choose in it.
  w.pm_ger->SetListIndex(0);
  EXPECT_EQ(fw::OpenInstance<ContPan>(), nullptr);
  EXPECT_EQ(Module1::SerialPortId, 1);
  EXPECT_EQ(w.start_commando, "H");
  EXPECT_EQ(w.stop_commando, "x");
  EXPECT_EQ(Module1::GL_Baud_Raten, 4);
  EXPECT_EQ(Module1::GL_Bits, 3);
  EXPECT_EQ(Module1::GL_Parity, 0);
  EXPECT_EQ(Module1::GL_Stop, 0);
  EXPECT_EQ(Module1::Satz_Start, "(");
  EXPECT_EQ(Module1::Satz_Stop, ")");
  EXPECT_EQ(Module1::Feld_Trenn, ";");
  EXPECT_EQ(Module1::Feld_Anzahl, "3");

  // With a panel open its port selection is taken.
  ContPan& panel = ContPan::Get();
  panel.pop_serialport->SetListIndex(0);
  // The choice must treat these two differently: port 1 gives way to the panel's row 0, while the
  // 9 stays, because row 1 leaves GL_Baud_Raten alone.
  Module1::SerialPortId = 1;
  Module1::GL_Baud_Raten = 9;
  w.pm_ger->SetListIndex(1);  // 3D-Sirrus: nothing more
  EXPECT_EQ(Module1::SerialPortId, 0);
  EXPECT_EQ(Module1::GL_Baud_Raten, 9);
  panel.Close();
  Pump();
}

// Without the shell: the window asks its calls for the panel and the panel's
// port row, and takes the row they answer.
TEST_F(ErfassenTest, PanelAndPortRowGoThroughTheWindowCalls) {
  SetSerialPorts({"/dev/ttyVEK0", "/dev/ttyVEK1"});
  // Installed before the window opens, so that its calls are recorded from the start. panelPortRow
  // is the answer they get: a row stands for an open panel, an empty value for none.
  InstalledWindowCalls<RecordingWindowCalls> calls;
  W& w = W::Get();
  calls.panelPortRow = 1;
  w.pm_ger->SetListIndex(0);
  EXPECT_EQ(Module1::SerialPortId, 1);
  calls.panelPortRow.reset();
  Module1::SerialPortId = 7;
  w.pm_ger->SetListIndex(1);
  EXPECT_EQ(Module1::SerialPortId, 1);  // no panel: the stored index, kept within the list
  EXPECT_TRUE(w.HandleMenuCommand("OptionContol"));
  // Each device choice asks for the port row once, and opening the window asks for nothing. The
  // menu command is only recorded, so no ContPan comes into being.
  EXPECT_EQ(calls.calls, (std::vector<std::string>{"OpenPanelPortRow", "OpenPanelPortRow", "ShowControlPanelModal"}));
  EXPECT_EQ(fw::OpenInstance<ContPan>(), nullptr);
}

}  // namespace
