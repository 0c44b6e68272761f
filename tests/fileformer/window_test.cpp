/*
 * Checks the File_Checker window from its design to its closing: the controls it creates, the
 * texts and states it opens with, and what becomes of the main window. Each test runs StartProgram
 * first and then OpenFormer. The values in Module1 are written between these two calls, because
 * the window takes them over while it opens and a window that is already open no longer looks at
 * them. To get a fresh window a test has to close the old one first; otherwise OpenFormer returns
 * the same instance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ff_support.h"

namespace {

class WindowTest : public FileFormerTest {};

// One expected control. A row has no index of its own: its place in kDesign is the place the
// control must have in Controls(), so a control added to the window needs its row at the same
// position.
struct Design {
  const char* name;
  int left, top, width, height;
  const char* text;   // caption or design text
  const char* group;  // "" outside any group box
};

// The design in creation order (the serial control and the timer are no
// controls of the window's list).
const std::vector<Design> kDesign = {
    {"openTextBtn", 47, 8, 134, 33, "Text File Öffnen", ""},
    {"Bt_Anwenden", 14, 293, 134, 26, "Anwenden", ""},
    {"BT_Vek_Save", 23, 543, 85, 31, "Vekplot", ""},
    {"myEditField", 13, 66, 372, 143, "", ""},
    {"ListBox1", 14, 376, 378, 130, "", ""},
    {"Spalten_Grp", 205, 208, 180, 73, "Spalten", ""},
    {"StaticText4", 217, 231, 68, 10, "Trennzeichen:", "Spalten_Grp"},
    {"Filter_Grp", 204, 285, 188, 79, "Filter:", ""},
    {"Status", 14, 47, 365, 10, "File:", ""},
    {"Zeilen_Grp", 14, 208, 180, 73, "Zeilen", ""},
    {"StaticText16", 23, 231, 68, 10, "Start-Zeichen:", "Zeilen_Grp"},
    {"StaticText17", 23, 256, 68, 10, "End-Zeichen:", "Zeilen_Grp"},
    {"StaticText11", 217, 251, 43, 10, " Anzahl:", "Spalten_Grp"},
    {"Start_Ch", 97, 226, 84, 19, "", "Zeilen_Grp"},
    {"Stop_Ch", 97, 251, 84, 19, "", "Zeilen_Grp"},
    {"Filter_Ch", 267, 299, 114, 20, "", "Filter_Grp"},
    {"BT_Open_Port", 200, 8, 134, 33, "Port Öffnen", ""},
    {"Bez_File_Filter", 124, 512, 268, 100, "File Filter", ""},
    {"Bez_Sp_position", 138, 529, 119, 18, "Speichere die Spalte:", "Bez_File_Filter"},
    {"Bez_Mit_Filter", 158, 556, 80, 18, "aussortiert nach:", "Bez_File_Filter"},
    {"Bez_Aus_Spalte", 200, 583, 73, 18, "aus der Spalte:", "Bez_File_Filter"},
    {"pop_Aus_Spalte", 278, 579, 93, 22, "", "Bez_File_Filter"},
    {"pop_Mit_Filter", 250, 552, 121, 22, "", "Bez_File_Filter"},
    {"pop_SP_Speichern", 250, 525, 121, 22, "", "Bez_File_Filter"},
    {"BT_Office_save", 23, 579, 85, 32, "Office-Text", ""},
    {"Bez_File_als", 13, 517, 95, 20, "Speichern als ...", ""},
    {"StaticText1", 210, 300, 61, 17, "Entfernen:", "Filter_Grp"},
    {"StaticText2", 210, 334, 49, 17, "Ersetzen:", "Filter_Grp"},
    {"alt_ersetz", 261, 333, 41, 20, "", "Filter_Grp"},
    {"StaticText3", 305, 333, 29, 17, "durch", "Filter_Grp"},
    {"neu_ersetz", 340, 331, 41, 20, "", "Filter_Grp"},
    {"Separator1", 134, 553, 104, 2, "", "Bez_File_Filter"},
    {"S_Anzahl", 288, 251, 76, 19, "", "Spalten_Grp"},
    {"Trenn_ch", 288, 221, 76, 18, "", "Spalten_Grp"},
    {"Status_Anz", 14, 624, 294, 19, "", ""},
    {"Status_Anz1", -83, 1058, 286, 19, "", ""},
    {"Proz_Anz", 320, 624, 49, 19, "", ""},
};

// Tries the control types that carry a caption or fixed text. Other kinds, such as the list box,
// the popups and the separator, fall through to "", so their rows in kDesign must have an empty
// text.
std::string DesignText(const fw::Control* c) {
  if (auto* b = dynamic_cast<const fw::PushButton*>(c)) return b->Caption();
  if (auto* s = dynamic_cast<const fw::StaticText*>(c)) return s->Text();
  if (auto* g = dynamic_cast<const fw::GroupBox*>(c)) return g->Caption();
  return "";
}

TEST_F(WindowTest, CreatesTheDesignInOrderAndOpensWithItsDefaults) {
  StartProgram();
  File_Checker& w = OpenFormer();

  EXPECT_EQ(w.Title(), "Vekplot File Former");
  EXPECT_EQ(w.Width(), 399);
  EXPECT_EQ(w.Height(), 654);
  EXPECT_TRUE(w.IsVisible());
  EXPECT_FALSE(w.IsModal());
  // Stops the test on a different count, since the loop uses one index for both lists and would
  // read past the end of the shorter one.
  ASSERT_EQ(w.Controls().size(), kDesign.size());
  for (size_t i = 0; i < kDesign.size(); ++i) {
    const Design& d = kDesign[i];
    SCOPED_TRACE(d.name);
    const fw::Control* c = w.Controls()[i].get();
    EXPECT_EQ(c->Name(), d.name);
    // Compared as one vector, so that a failure prints the four numbers side by side.
    EXPECT_EQ((std::vector<int>{c->Left(), c->Top(), c->Width(), c->Height()}),
              (std::vector<int>{d.left, d.top, d.width, d.height}));
    // A control without a container counts as "", which is how the table marks it.
    EXPECT_EQ(c->Container() ? c->Container()->Name() : std::string(), d.group);
    EXPECT_TRUE(c->Visible());
    // Edit fields are left out because opening has already filled some of them: S_Anzahl has an
    // empty text in the table but reads "3" by now.
    if (!dynamic_cast<const fw::EditField*>(c)) {
      EXPECT_EQ(DesignText(c), d.text);
    }
  }
  // Visible() was true for this control too, as that is its design flag. Its position is what
  // keeps it out of sight: top 1058 in a window 654 high. Proz_Anz ends at 320 + 49 = 369 across
  // and 624 + 19 = 643 down, inside 399 by 654.
  EXPECT_FALSE(w.Status_Anz1->InVisibleArea());
  EXPECT_TRUE(w.Proz_Anz->InVisibleArea());
  // These are list indexes, not the values themselves: 6, 3, 0 and 0 stand for the 4800 baud, 8
  // bits, no parity and 1 stop bit named in the status text below.
  EXPECT_EQ(w.SerialInterface->Baud(), 6);
  EXPECT_EQ(w.SerialInterface->Bits(), 3);
  EXPECT_EQ(w.SerialInterface->Parity(), 0);
  EXPECT_EQ(w.SerialInterface->Stop(), 0);

  // The opening's texts and states.
  EXPECT_FALSE(w.Timer1->Active());
  // An ASSERT, because the next line goes through this pointer.
  ASSERT_NE(w.t_e, nullptr);
  EXPECT_FALSE(w.t_e->IsRunning());
  EXPECT_EQ(w.Text_Maske, "Vekplot File Former");
  EXPECT_EQ(w.S_Anzahl->Text(), "3");
  EXPECT_EQ(w.Start_Ch->Text(), "(");
  EXPECT_EQ(w.Stop_Ch->Text(), ")");
  EXPECT_EQ(w.Trenn_ch->Text(), ";");
  EXPECT_EQ(w.alt_ersetz->Text(), ".");
  EXPECT_EQ(w.neu_ersetz->Text(), ",");
  EXPECT_EQ(w.myEditField->Text(), "");
  EXPECT_EQ(w.Status->Text(), "File:");
  EXPECT_EQ(w.Port_String, "");
  EXPECT_FALSE(w.port_is_open);
  EXPECT_EQ(w.Port_string_Len, 0);
  EXPECT_EQ(w.Status_Anz->Text(), "File Former gestartet. Port: 4800,8 Bit,NP,1 St.;");
  EXPECT_EQ(Log().back(), "File Former gestartet.");

  // Only "Text File Öffnen" and "Port Öffnen" can be used; a disabled group
  // box makes its fields unusable.
  EXPECT_TRUE(Reachable(w.openTextBtn));
  EXPECT_TRUE(Reachable(w.BT_Open_Port));
  // Start_Ch and the other fields in the three group boxes are checked along with the boxes
  // themselves, since Reachable takes the container's state into account.
  for (const fw::Control* c : std::vector<const fw::Control*>{
           w.Zeilen_Grp, w.Spalten_Grp, w.Filter_Grp, w.Bt_Anwenden, w.BT_Vek_Save, w.BT_Office_save, w.Start_Ch,
           w.Stop_Ch, w.Trenn_ch, w.S_Anzahl, w.Filter_Ch, w.alt_ersetz, w.neu_ersetz}) {
    SCOPED_TRACE(c->Name());
    EXPECT_FALSE(Reachable(c));
  }
  EXPECT_TRUE(Reachable(w.pop_SP_Speichern));  // its group box stays enabled
}

TEST_F(WindowTest, OpeningStatusNamesTheSerialSettingsOrTheMissingPort) {
  struct Case {
    int baud, bits, parity, stop;
    const char* status;
  };
  // The rows take parity and stop through each index from 0 to 2. The bits index counts up from 5
  // data bits, so 0 gives "5 Bit", 2 gives "7 Bit" and 3 gives "8 Bit".
  const Case cases[] = {
      {6, 3, 0, 0, "File Former gestartet. Port: 4800,8 Bit,NP,1 St.;"},
      {13, 0, 2, 2, "File Former gestartet. Port: 57600,5 Bit,GP,2 St.;"},
      {0, 2, 1, 1, "File Former gestartet. Port: 300,7 Bit,UP,1.5 St.;"},
  };
  StartProgram();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Module1::GL_Baud_Raten = c.baud;
    Module1::GL_Bits = c.bits;
    Module1::GL_Parity = c.parity;
    Module1::GL_Stop = c.stop;
    File_Checker& w = OpenFormer();
    EXPECT_EQ(w.Status_Anz->Text(), c.status);
    EXPECT_TRUE(w.BT_Open_Port->Enabled());
    // Without the close, the next round would get this same window back, still showing the status
    // of the previous settings.
    w.Close();
    Pump();
  }

  // The missing port replaces the whole settings part of the status and disables the port button,
  // while the log entry stays the same as with a port.
  Module1::ComNotExist = true;
  File_Checker& w = OpenFormer();
  EXPECT_EQ(w.Status_Anz->Text(), "File Former gestartet. Kein serieller Port vorhanden. ");
  EXPECT_FALSE(w.BT_Open_Port->Enabled());
  EXPECT_EQ(Log().back(), "File Former gestartet.");
}

TEST_F(WindowTest, MarkerFieldsTakeTheFramingUntrimmedAndEmpty) {
  StartProgram();
  // An empty marker must arrive as an empty field and not fall back to "(" or ";", and the blanks
  // around ")" must survive, as they can be part of the framing.
  Module1::Satz_Start = "";
  Module1::Satz_Stop = " ) ";
  Module1::Feld_Trenn = "";
  Module1::Pos_inSatz = "7";
  Module1::Feld_Anzahl = "9";
  File_Checker& w = OpenFormer();
  EXPECT_EQ(w.Start_Ch->Text(), "");
  EXPECT_EQ(w.Stop_Ch->Text(), " ) ");
  EXPECT_EQ(w.Trenn_ch->Text(), "");
  EXPECT_EQ(w.S_Anzahl->Text(), "3");  // not the panel's field count
}

TEST_F(WindowTest, TheOpenWindowIsShownAgainUnchanged) {
  StartProgram();
  File_Checker& w = OpenFormer();
  // The "[" stands for something the user typed. The two Module1 changes after it would show up in
  // the window if OpenFormer ran the opening a second time.
  w.Start_Ch->SetText("[");
  Module1::Satz_Start = "<";
  Module1::ComNotExist = true;
  File_Checker& again = OpenFormer();
  EXPECT_EQ(&again, &w);
  EXPECT_EQ(w.Start_Ch->Text(), "[");
  EXPECT_TRUE(w.BT_Open_Port->Enabled());
  const auto log = Log();
  // A single entry proves that the opening code ran once for two calls of OpenFormer.
  EXPECT_EQ(CountOf(log, "File Former gestartet."), 1);
}

TEST_F(WindowTest, ClosingShowsTheMainWindowAndANewWindowStartsAfresh) {
  StartProgram();
  Hauptfenster& main = Hauptfenster::Get();
  // Hidden first, so that finding it visible after the close can only come from the close itself.
  main.Hide();
  File_Checker& w = OpenFormer();
  LoadText(w, "t.txt", "1;2\r\n");
  w.S_Anzahl->SetText("8");
  CloseBox(w);
  EXPECT_TRUE(main.IsVisible());
  EXPECT_EQ(fw::OpenInstance<File_Checker>(), nullptr);
  // The window shown must be the existing main window, not a second instance.
  EXPECT_EQ(fw::OpenInstance<Hauptfenster>(), &main);
  Pump();

  // The loaded text, the file name and the "8" belonged to the closed window. Nothing of them may
  // reach the new one through state kept outside it.
  File_Checker& fresh = OpenFormer();
  EXPECT_EQ(fresh.S_Anzahl->Text(), "3");
  EXPECT_EQ(fresh.myEditField->Text(), "");
  EXPECT_EQ(fresh.ListBox1->ListCount(), 0);
  EXPECT_EQ(fresh.In_File_Name, "");
  EXPECT_FALSE(fresh.Bt_Anwenden->Enabled());
  const auto log = Log();
  EXPECT_EQ(CountOf(log, "File Former gestartet."), 2);
  // Showing the main window again must not repeat the program's start, which would add a second
  // entry here.
  EXPECT_EQ(CountOf(log, "Programm Vekplot neu gestartet."), 1);
}

// At the program's end the main window may be gone before the File Former
// closes: the close must not open a new one.
TEST_F(WindowTest, ClosingWithoutAMainWindowOpensNone) {
  StartProgram();
  File_Checker& w = OpenFormer();
  Hauptfenster::Get().Close();
  // Makes sure the main window is really gone; otherwise the check at the end would say nothing
  // about the close.
  ASSERT_EQ(fw::OpenInstance<Hauptfenster>(), nullptr);
  CloseBox(w);
  // Lets pending events run before the check, so that a main window opened with a delay would be
  // noticed as well.
  Pump();
  EXPECT_EQ(fw::OpenInstance<Hauptfenster>(), nullptr);
  EXPECT_EQ(fw::OpenInstance<File_Checker>(), nullptr);
}

}  // namespace
