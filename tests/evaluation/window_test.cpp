// The evaluation window: design, opening, closing the file, leaving, menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "eval_support.h"
#include "shell/ContPan.h"

namespace {

using W = ZEM2_Auswerten;

// Drives the evaluation window through its life: design values, opening in two languages, loading
// and closing a measurement file, keyboard paging, leaving and menu commands. W::Get() opens the
// window or returns the open one, and the tests then act through helpers such as Click, Key, Type,
// Load and Menu and read the controls, the log and the recorded dialogs. Timers run on test time,
// so a change made by a timer shows only after Advance(). Language and buffer size are statics of
// Module1 and have to be set before the window or file that uses them is opened.
TEST_F(EvalTest, DesignValuesAndControlsInCreationOrder) {
  W& w = W::Get();
  EXPECT_EQ(w.Width(), 926);
  EXPECT_EQ(w.Height(), 469);
  struct Row {
    const char* name;
    int l, t, wd, h;
    const char* inside;
    const char* text;  // design text where the window keeps it (no caption table)
  };
  // The order is part of the check: row i is compared with w.Controls()[i], so a control added in
  // the middle of the window needs its row at the same place. A nullptr text skips the text check,
  // while "" demands an empty field, and StGradient's " " demands exactly one space.
  const std::vector<Row> rows = {
      {"GraphCanvas", 154, 9, 530, 392, "", nullptr},
      {"EditField1", 6, 434, 911, 22, "", nullptr},
      {"ControlBox", 692, 2, 225, 423, "", nullptr},
      {"Ausw_StMinMaxPos", 720, 278, 87, 14, "ControlBox", nullptr},
      {"StMinMax", 782, 81, 126, 20, "ControlBox", ""},
      {"StGradient1", 720, 296, 181, 20, "ControlBox", ""},
      {"PushButton1", 728, 534, 170, 20, "", nullptr},
      {"Ausw_StGehZuPos", 728, 190, 59, 21, "ControlBox", nullptr},
      {"GehZu", 799, 191, 102, 20, "ControlBox", ""},
      {"StMesswert", 799, 56, 107, 20, "ControlBox", ""},
      {"Horiz", 799, 159, 100, 20, "ControlBox", nullptr},
      {"Aus_StBereich", 728, 163, 42, 12, "ControlBox", nullptr},
      {"StaticText4", 706, 81, 71, 19, "ControlBox", nullptr},
      {"Aus_StGesamtAnz", 768, 58, 31, 17, "ControlBox", nullptr},
      {"StaticText5", 720, 228, 74, 19, "ControlBox", nullptr},
      {"Separator1", 699, 137, 202, 2, "ControlBox", nullptr},
      {"Stat_Grad", 697, 108, 81, 14, "ControlBox", nullptr},
      {"StGradient", 782, 105, 126, 20, "ControlBox", " "},
      {"MinMax_Ber", 720, 251, 179, 20, "ControlBox", ""},
      {"ControlBox1", 6, 3, 137, 150, "", nullptr},
      {"PuLaden", 25, 35, 88, 22, "ControlBox1", nullptr},
      {"PuBeenden", 25, 69, 88, 22, "ControlBox1", nullptr},
      {"PuPrgEnde", 25, 110, 88, 22, "ControlBox1", nullptr},
      {"PosInMess", 149, 406, 531, 17, "", nullptr},
      {"AmplitudeLabel11", 854, -115, 165, 12, "", "Start Pos. d. Wertebereichs:"},
      {"GroupBox2", 11, 168, 132, 257, "", nullptr},
      {"PbText", 33, 210, 87, 24, "GroupBox2", nullptr},
      {"Pb3D", 25, 649, 86, 24, "", nullptr},
      {"Ausw_StMinMaxPos1", 956, 427, 94, 14, "", "Min/Max Pos.:"},
      {"txtStart", 701, 356, 102, 20, "ControlBox", ""},
      {"lbMessung", 706, 376, 49, 19, "ControlBox", "Messzeit:"},
      {"lbStop", 815, 337, 49, 14, "ControlBox", "Stopzeit:"},
      {"txtStop", 809, 356, 103, 20, "ControlBox", ""},
      {"lbStart", 701, 334, 48, 19, "ControlBox", "Startzeit:"},
      {"txtMessZeit", 701, 396, 211, 20, "ControlBox", ""},
      {"POP_Messreihe", 838, 27, 63, 20, "ControlBox", nullptr},
      {"Aus_StBereich1", 766, 31, 56, 12, "ControlBox", "Messreihe:"},
      {"Separator2", 701, 330, 202, 5, "ControlBox", nullptr},
  };
  // The display fields and the status line, "Schliessen" and "Text" until a
  // file is loaded, and the three controls nobody can use.
  const std::set<std::string> disabled = {"EditField1", "StMinMax",    "StGradient1", "StMesswert", "StGradient",
                                          "MinMax_Ber", "txtStart",    "txtStop",     "txtMessZeit", "PushButton1",
                                          "Pb3D",       "Ausw_StMinMaxPos1", "PuBeenden", "PbText"};
  const std::set<std::string> hidden = {"PushButton1", "Pb3D", "Ausw_StMinMaxPos1"};
  // Follows from the 926 x 469 window: PushButton1 (top 534) and Pb3D (top 649) lie below it,
  // AmplitudeLabel11 ends above it at -115 + 12 = -103, and Ausw_StMinMaxPos1 starts right of it
  // at 956. AmplitudeLabel11 is not in `hidden`: it counts as visible although it lies outside.
  const std::set<std::string> outside = {"PushButton1", "AmplitudeLabel11", "Pb3D", "Ausw_StMinMaxPos1"};
  // Has to be an ASSERT, since the loop below indexes Controls() by row number and would run past
  // the end of a shorter list.
  ASSERT_EQ(w.Controls().size(), rows.size());  // 38, plus the two timers: 40
  for (size_t i = 0; i < rows.size(); ++i) {
    const fw::Control& c = *w.Controls()[i];
    SCOPED_TRACE(rows[i].name);
    ASSERT_EQ(c.Name(), rows[i].name);
    EXPECT_EQ(c.Left(), rows[i].l);
    EXPECT_EQ(c.Top(), rows[i].t);
    EXPECT_EQ(c.Width(), rows[i].wd);
    EXPECT_EQ(c.Height(), rows[i].h);
    // A control placed directly on the window has no container, which the rows write as "".
    EXPECT_EQ(c.Container() ? c.Container()->Name() : "", rows[i].inside);
    EXPECT_EQ(c.Enabled(), !disabled.count(rows[i].name));
    EXPECT_EQ(c.Visible(), !hidden.count(rows[i].name));
    EXPECT_EQ(c.InVisibleArea(), !outside.count(rows[i].name));
    if (rows[i].text) {
      if (auto* e = dynamic_cast<const fw::EditField*>(&c)) {
        EXPECT_EQ(e->Text(), rows[i].text);
      } else if (auto* s = dynamic_cast<const fw::StaticText*>(&c)) {
        EXPECT_EQ(s->Text(), rows[i].text);
      }
    }
  }
  EXPECT_EQ(w.Aus_StBereich->HelpTag(), "Anzahl der Werte:");
  EXPECT_EQ(w.AmplitudeLabel11->HelpTag(), "Anzahl der Werte:");
  EXPECT_EQ(w.PosInMess->Minimum(), 1);
  EXPECT_EQ(w.PosInMess->Maximum(), 1000);
  EXPECT_EQ(w.PosInMess->Value(), 0);  // the design value, until a load sets the minimum
  EXPECT_EQ(w.PosInMess->PageStep(), 20);
  EXPECT_EQ(w.POP_Messreihe->ListCount(), 0);
  EXPECT_EQ(w.Messbuff_max, 500);
  EXPECT_EQ(w.Messbuff_min, 1);
  EXPECT_EQ(w.fileStream, nullptr);
  EXPECT_EQ(w.Messtream, nullptr);
}

TEST_F(EvalTest, OpeningSetsCaptionsStateChartAndTimers) {
  // The order of `texts` has to match the list of captions built in the loop; the comparison goes
  // by position alone.
  struct Lang {
    int32_t id;
    std::vector<std::string> texts;  // title, ControlBox1, PuLaden, PuBeenden, PuPrgEnde, PbText, ControlBox, status
  };
  const std::vector<Lang> langs = {
      {0,
       {"VEK ZEM-2  Auswertung", "Datei", "Öffnen", "Schliessen", "Verlassen", "Text", "Messwerte:",
        "Messdaten Auswertung gestartet."}},
      {3,
       {"VEK ZEM-2  Dimens. Aanálisiss", "File", "Abierto", "Cerrar", "Terminar", "Texto ", "Valor Registrado:",
        "El análisis de los datos comienza."}},
  };
  for (const Lang& lang : langs) {
    SCOPED_TRACE(lang.id);
    // Set before W::Get(), because the window takes its captions when it opens.
    Module1::SprachID = lang.id;
    W& w = W::Get();
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ((std::vector<std::string>{w.Title(), w.ControlBox1->Caption(), w.PuLaden->Caption(),
                                        w.PuBeenden->Caption(), w.PuPrgEnde->Caption(), w.PbText->Caption(),
                                        w.ControlBox->Caption(), w.EditField1->Text()}),
              lang.texts);
    EXPECT_EQ(w.StaticText4->Text(), " Min/Max(Pos):");
    EXPECT_EQ(w.Stat_Grad->Text(), "Z-Gradient(Pos):");
    EXPECT_EQ(w.Ausw_StMinMaxPos->Text(), "Z-Gradient(Pos):");
    EXPECT_EQ(w.Aus_StBereich1->Text(), "Messreihe:");  // no table: design text

    EXPECT_FALSE(w.FileMod);
    EXPECT_FALSE(w.MessMod);
    EXPECT_TRUE(Reachable(w.PuLaden));
    EXPECT_TRUE(Reachable(w.PuPrgEnde));
    EXPECT_FALSE(Reachable(w.PuBeenden));
    EXPECT_FALSE(Reachable(w.PbText));
    EXPECT_TRUE(w.PuLaden->HasFocus());

    // The same 530 x 392 as GraphCanvas in the design rows; the off-screen buffer checked below
    // has this size too.
    EXPECT_EQ(w.X_pos_max, 530);
    EXPECT_EQ(w.Y_pos_max, 392);
    EXPECT_EQ(w.X_Achse_AnzSquares, 35);
    EXPECT_EQ(w.MulEinheit, 1);
    ASSERT_NE(Module1::GraffBuffer, nullptr);
    EXPECT_EQ(Module1::GraffBuffer->Width(), 530);
    EXPECT_EQ(Module1::GraffBuffer->Height(), 392);

    // Entry i holds the text i + 1, so the last index, 499, reads "500".
    ASSERT_EQ(w.Horiz->ListCount(), 500);
    EXPECT_EQ(w.Horiz->List(0), "1");
    EXPECT_EQ(w.Horiz->List(499), "500");

    EXPECT_EQ(w.Timer1->Mode(), 0);  // off until a load
    EXPECT_EQ(w.Timer1->Period(), 1000);
    EXPECT_TRUE(w.Timer2->Active());
    EXPECT_EQ(w.Timer2->Period(), 1000);
    // Its first tick finds the scroll bar at its end and switches it off.
    Advance(1000);
    EXPECT_FALSE(w.Timer2->Active());
    // The design value 0 lay below the minimum of 1; the tick has brought it into range.
    EXPECT_EQ(w.PosInMess->Value(), 1);

    // The empty chart on the canvas.
    const fw::Picture& canvas = w.GraphCanvas->Backing();
    EXPECT_EQ(canvas.Pixel(0, 0), 0x000000u);
    EXPECT_EQ(canvas.Pixel(10, 10), 0xFFFFFFu);
    // Row 196 is the middle of the 392 rows, where the empty chart draws a line in its own colour.
    // After a file is closed this row is plain white, which tells the two canvases apart.
    EXPECT_EQ(canvas.Pixel(10, 196), 0x0000FFu);
    // Without the close the next W::Get() would return this window, still with the captions of the
    // previous language.
    w.Close();
    Pump();
  }
  // One start line per pass of the loop, with the same wording in both languages.
  EXPECT_EQ(Count(Log(), "Vekplot Auswertung ist gestartet."), 2);
}

TEST_F(EvalTest, LeavingLogsClosesAndAReopenStartsAfresh) {
  W& w = W::Get();
  // The checks on `w` directly after the click come before Pump(); from then on the test works
  // only with the log and the newly opened window.
  Click(w.PuPrgEnde);
  EXPECT_FALSE(w.IsOpen());
  EXPECT_EQ(fw::OpenInstance<W>(), nullptr);
  Pump();
  const std::string log = Log();
  EXPECT_NE(log.find("ZEM-2 Auswertung ist beendet."), std::string::npos);
  W& again = W::Get();
  // A fresh list: 500 entries again, not 1000 from filling the old one a second time.
  EXPECT_EQ(again.Horiz->ListCount(), 500);
  EXPECT_EQ(Count(Log(), "Vekplot Auswertung ist gestartet."), 2);
}

TEST_F(EvalTest, ClosingTheFileResetsTheWindowAndKeepsStampsAndSetting) {
  // Another language than 0, so that the fixed German title after closing is seen not to depend on
  // the setting.
  Module1::SprachID = 1;
  // Larger than the seven values in the file, so the load has to lower it: 20 becomes 7, and the
  // close does not bring 20 back.
  Module1::Messbuff_def = 20;
  WriteMessfile(PathIn("run.vek"), RunHeader(), {{1, 2, 3, 4, 5, 6, 7}});
  W& w = W::Get();
  Load(w, "run.vek");
  ASSERT_TRUE(w.FileMod);
  EXPECT_FALSE(Reachable(w.PuPrgEnde));  // no way out while a file is loaded
  Advance(500);                          // one refresh: the chart draws the page
  // The field must hold something first, or finding it empty after the close would prove nothing.
  // GehZu gets its "3" for the same reason.
  ASSERT_NE(w.MinMax_Ber->Text(), "");
  Type(w.GehZu, "3");
  // Gradient, start, stop and duration are noted before the close because these four fields keep
  // their text, unlike the ones cleared below.
  const std::string gradient = w.StGradient->Text();
  const std::string start = w.txtStart->Text(), stop = w.txtStop->Text(), duration = w.txtMessZeit->Text();

  Click(w.PuBeenden);
  EXPECT_FALSE(w.FileMod);
  EXPECT_EQ(w.Timer1->Mode(), 0);
  // The stream object stays after the close, only its file is shut, so the pointer may still be
  // used here.
  EXPECT_FALSE(w.Messtream->IsOpen());
  EXPECT_EQ(w.Title(), "ZEM-2 Messdaten Auswertung");  // in every language
  EXPECT_EQ(w.EditField1->Text(), "File-Aswertung  wurde geschlossen!");
  EXPECT_NE(Log().find("File-Aswertung  wurde geschlossen!"), std::string::npos);
  EXPECT_EQ(w.ControlBox->Caption(), "Messwerte:");
  EXPECT_EQ(w.POP_Messreihe->ListCount(), 0);
  EXPECT_EQ(w.POP_Messreihe->ListIndex(), -1);
  // The fields that the close empties. StGradient is not among them, though StGradient1 is.
  for (fw::EditField* f : {w.StMesswert, w.StMinMax, w.StGradient1, w.GehZu, w.MinMax_Ber}) {
    SCOPED_TRACE(f->Name());
    EXPECT_EQ(f->Text(), "");
  }
  EXPECT_EQ(w.StGradient->Text(), gradient);
  EXPECT_EQ(w.txtStart->Text(), start);
  EXPECT_EQ(w.txtStop->Text(), stop);
  EXPECT_EQ(w.txtMessZeit->Text(), duration);
  EXPECT_EQ(Module1::Messbuff_def, 7);  // the lowered setting outlives the file
  EXPECT_TRUE(Reachable(w.PuLaden));
  EXPECT_TRUE(Reachable(w.PuPrgEnde));
  EXPECT_FALSE(Reachable(w.PuBeenden));
  EXPECT_FALSE(Reachable(w.PbText));
  // A white canvas with a black frame.
  const fw::Picture& canvas = w.GraphCanvas->Backing();
  EXPECT_EQ(canvas.Pixel(0, 0), 0x000000u);
  // The last pixel of the 530 x 392 canvas, so the frame reaches the far corner too.
  EXPECT_EQ(canvas.Pixel(529, 391), 0x000000u);
  EXPECT_EQ(canvas.Pixel(100, 196), 0xFFFFFFu);
  // No more refreshes.
  w.MinMax_Ber->SetText("kept");
  // A refresh would overwrite the planted text, as the one after the load filled this field. 2000
  // ms leaves time for several, since one already came within 500 ms.
  Advance(2000);
  EXPECT_EQ(w.MinMax_Ber->Text(), "kept");

  // "Verlassen" is open again.
  Click(w.PuPrgEnde);
  EXPECT_FALSE(w.IsOpen());
  EXPECT_NE(Log().find("ZEM-2 Auswertung ist beendet."), std::string::npos);
}

// A keyboard user pages through a loaded file: the page scroll bar is a Tab
// stop and takes the arrows, Page Down and End; the next refresh shows the page.
TEST_F(EvalTest, TheKeyboardPagesThroughALoadedFile) {
  // Each value equals its index, and 2000 of them are far more than one page holds, so there is
  // something to scroll.
  std::vector<float> values(2000);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i);
  WriteMessfile(PathIn("run.vek"), RunHeader(), {values});
  W& w = W::Get();
  Load(w, "run.vek");
  const std::vector<std::string> chain = FocusChain(w);
  EXPECT_EQ(std::count(chain.begin(), chain.end(), "PosInMess"), 1);
  // Each step starts from the value the previous one left, so their order matters: 1, +1 gives 2,
  // + page step 20 gives 22, -1 gives 21, then the maximum and the minimum. The page start is
  // rounded to the nearest whole number: value 22 gives 1979 / 999 * 21 = 41.6, so 42, and value
  // 21 gives 39.6, so 40.
  struct Step {
    const char* key;
    int value, pageStart;  // the page starts at 1979 / 999 * (value - 1): 1979 .. 1999 is the last page
  } steps[] = {{"\x1d", 2, 2}, {"\x0c", 22, 42}, {"\x1c", 21, 40}, {"\x04", 1000, 1979}, {"\x01", 1, 0}};
  for (const Step& s : steps) {
    Key(w.PosInMess, s.key);
    EXPECT_EQ(w.PosInMess->Value(), s.value);
    // The key moves only the scroll bar; Akt_StartWert_Pos follows with the next refresh.
    Advance(500);
    EXPECT_EQ(w.Akt_StartWert_Pos, s.pageStart) << "after key " << static_cast<int>(s.key[0]);
  }
}

// A statistic longer than its field is cut at the edge; its tooltip holds it whole.
TEST_F(EvalTest, AStatisticCutAtTheFieldsEdgeIsItsTooltip) {
  // All values are 1 except one low and one high outlier, so minimum and maximum are unique. Their
  // places in the text count from 0, as the indices 1 and 1500 do here.
  std::vector<float> values(1600, 1.0f);
  values[1] = -5241.521f;
  values[1500] = 5241.521f;
  WriteMessfile(PathIn("run.vek"), RunHeader(), {values});
  W& w = W::Get();
  Load(w, "run.vek");
  ASSERT_EQ(w.StMinMax->Text(), "-5241.521(1)/5241.521(1500)");
  EXPECT_EQ(w.StMinMax->ToolTip(), w.StMinMax->Text());
  EXPECT_EQ(w.StMesswert->ToolTip(), "");  // "1600" fits
  EXPECT_EQ(w.EditField1->ToolTip(), "");  // so does the status line's one line
}

TEST_F(EvalTest, ClosingWithoutAFileChangesNothing) {
  W& w = W::Get();
  const std::string log = Log();
  w.PuBeenden_Action();  // the button is disabled; the handler alone
  EXPECT_EQ(Log(), log);
  EXPECT_EQ(w.EditField1->Text(), "Messdaten Auswertung gestartet.");
  // A real close would have set the title to "ZEM-2 Messdaten Auswertung" and added a log line.
  EXPECT_EQ(w.Title(), "VEK ZEM-2  Auswertung");
}

TEST_F(EvalTest, CloseBoxWithAFileLoadedClosesItsStream) {
  WriteMessfile(PathIn("run.vek"), RunHeader(), {{1, 2, 3}});
  W& w = W::Get();
  Load(w, "run.vek");
  ASSERT_TRUE(w.FileMod);
  // Taken after the load, so that what loading logs does not count as a line of the close box.
  const std::string log = Log();
  // The close box works with a file loaded, when "Verlassen" is out of reach, so the window has to
  // shut the stream on this way out as well.
  CloseBox(w);
  EXPECT_FALSE(w.IsOpen());
  EXPECT_FALSE(w.Messtream->IsOpen());
  EXPECT_EQ(Log(), log);  // no log line for the close box
}

TEST_F(EvalTest, MenuCommands) {
  int appPanels = 0, appOpens = 0;
  // Handlers of the same names at application level only count their calls. A count that stays 0
  // shows that the window took the command before it got this far.
  fw::Application::Instance().AddMenuHandler("OptionContol", [&] {
    ++appPanels;
    return false;
  });
  fw::Application::Instance().AddMenuHandler("FileOpen", [&] {
    ++appOpens;
    return false;
  });
  W& w = W::Get();
  int panels = 0;
  // Set up before the command is sent, because the panel is modal: this callback has to close it
  // from inside.
  WhileModal([&](fw::Window& panel) {
    ++panels;
    EXPECT_EQ(&panel, fw::OpenInstance<ContPan>());
    panel.Close();
  });
  Menu("OptionContol");
  EXPECT_EQ(panels, 1);
  EXPECT_EQ(appPanels, 0);  // taken by the window: the panel opens once

  // True means the window has handled the command, which is why the same command sent through the
  // menu neither quits the program nor closes the window.
  EXPECT_TRUE(w.HandleMenuCommand("FileQuit"));
  Menu("FileQuit");
  EXPECT_FALSE(fw::Application::Instance().QuitRequested());
  EXPECT_TRUE(w.IsOpen());

  WriteMessfile(PathIn("run.vek"), RunHeader(), {{1, 2, 3}});
  AnswerNextOpenDialog(PathIn("run.vek"));
  // Counted beforehand so that only the dialogs of this one command are judged; the ASSERT on the
  // count also makes sure that back() below is the new request.
  const size_t before = DialogRequests().size();
  Menu("FileOpen");
  ASSERT_EQ(DialogRequests().size(), before + 1);  // one dialog, the window's
  EXPECT_EQ(appOpens, 0);
  EXPECT_EQ(DialogRequests().back().kind, "open");
  EXPECT_EQ(DialogRequests().back().fileType, "myfiletype");
  // A file is chosen in the dialog and exists, yet the menu command leaves the window as it was,
  // with the opening title and no message box. Loading through the Load() helper does set FileMod.
  EXPECT_FALSE(w.FileMod);  // nothing is loaded
  EXPECT_EQ(w.Title(), "VEK ZEM-2  Auswertung");
  EXPECT_TRUE(MessageBoxes().empty());
}

}  // namespace
