// The "Office-Text" export: the text byte for byte (";" after each field, CR
// LF after each record), the save dialog, the capture it ends first and the
// early end on a lowered column count. Its failures, alike with those of the
// compact export, are tested with that one (vek_export_test.cpp).
#include <sys/stat.h>

#include <string>
#include <vector>

#include "export_support.h"
#include "fileformer/OfficeExport.h"

namespace {

class OfficeExportTest : public ExportTest {
 protected:
  // The save popup lists the columns first, so with three columns they are 0 to 2 and the entry
  // for the whole record is 3.
  OfficeExportTest() { defaultSave_ = 3; }  // "Alle(Office-Text)"

  // Presses "Office-Text", answers the save dialog and pumps the export to its end.
  void Export(const std::optional<std::string>& answer = std::string("office.txt")) {
    // The default answer keeps the tests short; std::nullopt stands for a cancelled dialog.
    ExportTest::Export(File_Checker::Get().BT_Office_save, answer);
  }
};

TEST_F(OfficeExportTest, RecordsBecomeSemicolonLinesAfterTheReplacement) {
  File_Checker& w = Prepare("(1.5;2;3;)\r\n");
  Export();
  // The point in 1.5 becomes a comma through the replacement, and the markers are not written.
  EXPECT_EQ(ReadFile("office.txt"), "1,5;2;3;\r\n");
  ASSERT_EQ(SaveDialogs().size(), 1u);
  EXPECT_EQ(SaveDialogs()[0].fileType, "any");
  EXPECT_EQ(SaveDialogs()[0].suggestedName, "Office_Text_.txt");
  EXPECT_EQ(w.Status_Anz->Text(), "Text-Office speichern beendet.");
  EXPECT_EQ(w.Proz_Anz->Text(), "100%");
  EXPECT_EQ(ExportLog(), (std::vector<std::string>{"Text-Office speichern gestartet.", "Text-Office speichern beendet."}));
  EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(OfficeExportTest, ColumnFilterAndFramingChoices) {
  // The columns count from 0: save 1 writes the second column alone, save 3 the whole record. A
  // filter column of 1 with filter "2" keeps the records whose second field is 2, and "Kein" keeps
  // them all. A removed text leaves a blank, so 1nT becomes "1 ". In (1;2;3) the 3 has no
  // separator after it, so its place is written empty and the line ends in ";;".
  struct Case {
    const char* name;
    std::string input;
    int save, filterColumn;
    std::string filter;
    std::string removal;
    std::string text;
  } cases[] = {
      {"second column", "(1.5;2;3;)\r\n", 1, 2, "Kein", "", "2;\r\n"},
      {"lines in input order, dropped ones give nothing",
       "(1.5;2;3;)(4;5;6;)\r\n\r\nohne Marke\r\nx(7;8;9;)y\r\n", 3, 2, "Kein", "", "1,5;2;3;\r\n4;5;6;\r\n7;8;9;\r\n"},
      {"filter on column 2", "(1;2;3;)(4;5;6;)\r\n(7;2;9;)\r\n", 3, 1, "2", "", "1;2;3;\r\n7;2;9;\r\n"},
      {"removal list on the written text", "(1nT;2nT;3;)\r\n", 3, 2, "Kein", "nT", "1 ;2 ;3;\r\n"},
      {"field past the last separator is dropped", "(1;2;3)\r\n", 3, 2, "Kein", "", "1;2;;\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File_Checker& w = Prepare(c.input);
    Columns(c.save, c.filterColumn, c.filter);
    w.Filter_Ch->SetText(c.removal);
    Export();
    EXPECT_EQ(ReadFile("office.txt"), c.text);
    EXPECT_EQ(w.Status_Anz->Text(), "Text-Office speichern beendet.");
  }
}

TEST_F(OfficeExportTest, WithoutMarkersAndSeparatorEachTrimmedLine) {
  File_Checker& w = Prepare("  12.5 \r\n\r\n7\r\n");
  Framing("", "", "", 3);
  Columns(0, 2, "Kein");
  // With an empty replacement text the point stays: 12.5 is not turned into 125. Without a
  // separator the line is written without ";", and the empty line gives no record.
  w.neu_ersetz->SetText("");
  Export();
  EXPECT_EQ(ReadFile("office.txt"), "12.5\r\n7\r\n");
}

TEST_F(OfficeExportTest, ExistingFileIsDeletedFirst) {
  // The old file is far longer than the new text, so leftovers would show if it were merely
  // written over from the start.
  WriteFile("office.txt", std::string(5000, 'x') + "\r\n");
  Prepare("(1;2;3;)\r\n");
  Export();
  EXPECT_EQ(ReadFile("office.txt"), "1;2;3;\r\n");
}

TEST_F(OfficeExportTest, FilterColumnPastTheSlotsEndsBeforeTheDialog) {
  Prepare("(1;2;3;4;)\r\n");
  Framing("(", ")", ";", 4);
  Columns(3, 3, "Kein");  // the fourth column chosen as filter column
  File_Checker& w = File_Checker::Get();
  // Four columns were set up and index 3 chosen; with the count now 2 that index lies beyond the
  // slots, and the export ends without asking for a file.
  w.S_Anzahl->SetText("2");  // lowered after the preview
  Click(w.BT_Office_save);
  Finish();
  EXPECT_TRUE(SaveDialogs().empty());
  EXPECT_FALSE(Exists("office.txt"));
  EXPECT_EQ(w.Status_Anz->Text(), "Text-Office speichern gestartet.");
  EXPECT_EQ(ExportLog(), (std::vector<std::string>{"Text-Office speichern gestartet."}));

  // A column is past the slots when its index is greater than the count, so index 3 still passes
  // with count 3. A count that is no number acts as 0: "abc" refuses column 1 but not column 0. No
  // choice, -1, is never past.
  struct Case {
    std::string count;
    int column;
    bool past;
  } cases[] = {{"2", 3, true}, {"3", 3, false}, {"2", 2, false}, {"abc", 1, true}, {"abc", 0, false}, {"3", -1, false}};
  for (const Case& c : cases)
    EXPECT_EQ(fileformer::FilterColumnPastSlots(c.count, c.column), c.past) << c.count << " " << c.column;
}

TEST_F(OfficeExportTest, ClosingTheWindowDuringTheSaveDialogCreatesNoFile) {
  // The button is passed as a member pointer, so the shared helper can press it on the window it
  // works with.
  CloseDuringSaveDialog(&File_Checker::BT_Office_save, "office.txt");
  EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(OfficeExportTest, RunningCaptureIsClosedFirstAndExported) {
  fw::testing::PtyMeter meter;
  File_Checker& w = PrepareCapture(meter);
  ASSERT_TRUE(w.port_is_open);
  // The last record has not ended when the export stops the capture.
  meter.Send("(1.5;2;3;)\r\n(4;5;6;)\r\n(7;8;9;");
  ASSERT_TRUE(PumpUntil([&] { return w.ReceivedRest() == "(7;8;9;"; }));
  Columns(3, 2, "Kein");
  w.BT_Office_save->SetEnabled(true);
  Export();
  EXPECT_FALSE(w.port_is_open);
  // The stop put the rest into the capture file, so the export reads it too.
  EXPECT_EQ(ReadFile("Port_Open_.txt"), "(1.5;2;3;)\r\n\r\n(4;5;6;)\r\n\r\n(7;8;9;\r\n");
  EXPECT_EQ(ReadFile("office.txt"), "1,5;2;3;\r\n4;5;6;\r\n7;8;9;\r\n");
  const std::vector<std::string> log = Log();
  const auto closed = std::find(log.begin(), log.end(), "Open-Port File: Port_Open_.txt geschlossen.");
  const auto started = std::find(log.begin(), log.end(), "Text-Office speichern gestartet.");
  ASSERT_NE(closed, log.end());
  ASSERT_NE(started, log.end());
  EXPECT_LT(closed, started);
  EXPECT_EQ(w.Status_Anz->Text(), "Text-Office speichern beendet.");
}

}  // namespace
