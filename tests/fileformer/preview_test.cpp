// The preview grid: the preview text cut into rows, the grid head, the
// column popups and the filter values, run through the "Anwenden" button.
#include "fileformer/Preview.h"
#include "fileformer/Split.h"
#include "preview_support.h"

namespace {

// Spelled-out line ends keep the difference visible in each text below: a lone LF does not end a
// line for the preview, while a CR does.
const std::string CR = "\r", LF = "\n", CRLF = "\r\n";

// Rows as "number|cell 1|cell 2|...", cells up to the last one set.
struct Rows final : fileformer::PreviewTarget {
  // Index 0 of a row holds its number, so grid column c sits at index c and no offset is needed in
  // SetCell.
  std::vector<std::vector<std::string>> rows;
  std::vector<int32_t> lineEnds;
  // Starts a row that holds nothing but its number. SetCell writes to the newest row, so it needs
  // an AddRow before it.
  void AddRow(const std::string& number) override { rows.push_back({number}); }
  // Grows the row just far enough for the column, filling any gap with empty strings. Cells after
  // the last one set do not exist, so a short record shows as "1|4" and not as "1|4||".
  void SetCell(int32_t column, const std::string& text) override {
    auto& row = rows.back();
    if (row.size() <= static_cast<size_t>(column)) row.resize(static_cast<size_t>(column) + 1);
    row[static_cast<size_t>(column)] = text;
  }
  // Swaps each CR for a space and keeps the length, working on a copy so that the caller's record
  // stays as it was.
  std::string BlankCRs(const std::string& record) override {
    std::string r = record;
    for (char& c : r)
      if (c == '\r') c = ' ';
    return r;
  }
  // Keeps only the first argument, the position reached in the text, which is what
  // ReportsWhereEachLineEnds checks.
  void LineDone(int32_t p, int32_t) override { lineEnds.push_back(p); }
  void Pass() override {}
  std::vector<std::string> Joined() const {
    std::vector<std::string> out;
    for (const auto& row : rows) {
      std::string s = row[0];
      // Starts at 1 because the number is already in s; a row without cells therefore comes out as
      // the bare number, with no bar.
      for (size_t i = 1; i < row.size(); ++i) s += "|" + row[i];
      out.push_back(s);
    }
    return out;
  }
};

struct Case {
  const char* what;
  std::string text;
  // Given in the order start marker, stop marker, separator, number of fields.
  fileformer::PreviewSettings set;
  std::vector<std::string> want;
};

TEST(BuildPreviewRows, ModesAndRowNumbers) {
  // Which of the three strings are empty picks the mode: none set takes whole lines, a separator
  // alone gives a row per field, markers with a separator give a row per record and a cell per
  // field. The record mode cases set one marker and no separator. In separator mode both a field
  // and a line end move the number on, so "a;b;" and "c;" on two lines get 1, 2 and 4. Records
  // take the number of their line, but are counted themselves when the text is a single line not
  // closed by CR LF.
  const fileformer::PreviewSettings line{"", "", "", 3}, sep{"", "", ";", 3}, paren{"(", ")", ";", 3};
  const Case cases[] = {
      {"line mode counts empty lines", "a" + CRLF + CRLF + "b" + CRLF, line, {"1|a", "3|b"}},
      {"separator mode: a row per field", "a;b;" + CRLF + "c;" + CRLF, sep, {"1|a", "2|b", "4|c"}},
      {"separator mode: the piece after the last separator is no field", "a;b" + CRLF + "c" + CRLF, sep, {"1|a"}},
      {"field mode: at most N fields", "(1;2;3;)(4;;6;7;8;)" + CRLF, paren, {"1|1|2|3", "1|4||6"}},
      {"record mode, start marker", "#12#34#56" + CRLF, {"#", "", "", 3}, {"1|12", "1|34", "1|56"}},
      {"record mode, stop marker", "12|34|56" + CRLF, {"", "|", "", 3}, {"1|12", "1|34", "1|56"}},
      {"the last line loses its last character", "1;2;" + CRLF + "3;4;", sep, {"1|1", "2|2", "4|3"}},
      {"one line and a CR numbers its records", "<a<b<c" + CR, {"<", "", "", 3}, {"1|a", "2|b", "3|c"}},
      {"one line and CR LF", "<a<b<c" + CRLF, {"<", "", "", 3}, {"1|a", "1|b", "1|c"}},
      {"one line without CR", "<a<b<c", {"<", "", "", 3}, {"1|a", "2|b"}},
      {"one long line in field mode", "(1;2;)(3;4;)(5;6;)(7;8", {"(", ")", ";", 2},
       {"1|1|2", "2|3|4", "3|5|6", "4|7"}},
      {"lines without the start marker give no row but count", "x" + CRLF + "(1;)" + CRLF, paren, {"2|1"}},
      {"a record without separator: only its number", "(abc)(1;)" + CRLF, paren, {"1", "1|1"}},
      {"empty records give no row", "()(  )(1;)" + CRLF, paren, {"1|1"}},
      {"LF line ends stay inside one line", "a" + LF + "b" + CRLF, line, {"1|a\nb"}},
      {"a CR at the start of a line ends none", "(1;)" + CR + CR + "(2;)" + CRLF, paren, {"1|1", "2|2"}},
      {"multi-byte markers and text", "«ä·ö·»«µ·»" + CRLF, {"«", "»", "·", 3}, {"1|ä|ö", "1|µ"}},
      {"no data column: cells still go to column 1", "(1;2;)" + CRLF, {"(", ")", ";", 0}, {"1|1"}},
      {"a CR alone", CR, line, {}},
      {"a single character", "a", line, {}},
  };
  for (const auto& c : cases) {
    Rows rows;
    fileformer::BuildPreviewRows(c.text, c.set, rows);
    EXPECT_EQ(rows.Joined(), c.want) << c.what;
  }
}

// A letter with CR LF is three characters, so the two lines end at 3 and 6, counted from the start
// of the text and not of the line. An empty text has no line and reports none.
TEST(BuildPreviewRows, ReportsWhereEachLineEnds) {
  Rows rows;
  fileformer::BuildPreviewRows("a" + CRLF + "b" + CRLF, {"", "", "", 3}, rows);
  EXPECT_EQ(rows.lineEnds, (std::vector<int32_t>{3, 6}));
  Rows none;
  fileformer::BuildPreviewRows("", {"", "", "", 3}, none);
  EXPECT_TRUE(none.lineEnds.empty());
}

TEST(BuildPreviewRows, ALongTextIsCutInOnePass) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "(" + std::to_string(i) + ";ä;)" + CRLF;
  Rows rows;
  fileformer::BuildPreviewRows(text, {"(", ")", ";", 2}, rows);
  ASSERT_EQ(rows.rows.size(), 20000u);
  EXPECT_EQ(rows.Joined().back(), "20000|19999|ä");
}

class PreviewTest : public FormerTest {
 protected:
  // The grid as "number|cell 1|...|cell N".
  static std::vector<std::string> Grid(File_Checker& w) {
    // Unlike Rows::Joined this goes through all columns of the grid, so an empty last cell leaves
    // a trailing bar, as in "3|4|d|".
    std::vector<std::string> out;
    for (int r = 0; r < w.ListBox1->ListCount(); ++r) {
      std::string s = w.ListBox1->Cell(r, 0);
      for (int c = 1; c < w.ListBox1->ColumnCount(); ++c) s += "|" + w.ListBox1->Cell(r, c);
      out.push_back(s);
    }
    return out;
  }
  static std::vector<std::string> Entries(fw::PopupMenu* p) {
    std::vector<std::string> out;
    for (int i = 0; i < p->ListCount(); ++i) out.push_back(p->List(i));
    return out;
  }
  // Fifty one-field records, one per line: a preview long enough to stop halfway.
  File_Checker& FiftyRecords() {
    // Record i stands alone on line i, so number and cell agree in each row and a lost or doubled
    // row shows at once.
    std::string text;
    for (int i = 1; i <= 50; ++i) text += "(" + std::to_string(i) + ";)" + CRLF;
    File_Checker& w = Former(text);
    Framing(w, "(", ")", ";", "1");
    return w;
  }
  // The click only starts the preview thread; grid and popups are complete once RunThreads
  // returns. Tests that need a half-built preview click the button themselves.
  void Anwenden(File_Checker& w) {
    Click(w.Bt_Anwenden);
    RunThreads();
  }
};

TEST_F(PreviewTest, BuildsTheGridTheColumnPopupsAndTheFilterValues) {
  File_Checker& w = Former("(1.5;a;5;)(2;b;7;)" + CRLF + "(3;c;5;)" + CRLF + "(4;d;;)(5;e;8;)" + CRLF);
  Framing(w, "(", ")", ";", "3");
  Click(w.Bt_Anwenden);
  // The button's own steps, before the thread runs.
  EXPECT_EQ(w.Status_Anz->Text(), "Anwenden gestartet.");
  EXPECT_FALSE(w.Modus_anwenden);
  // The exports wait for the popups, which the preview builds at its end.
  EXPECT_FALSE(w.BT_Vek_Save->Enabled());
  EXPECT_FALSE(w.BT_Office_save->Enabled());
  EXPECT_EQ(w.ListBox1->ListCount(), 0);
  RunThreads();
  EXPECT_TRUE(w.BT_Vek_Save->Enabled());
  EXPECT_TRUE(w.BT_Office_save->Enabled());

  EXPECT_EQ(w.Zellen_Anzahl, 3);
  // One more than the field count, because column 0 holds the row number.
  EXPECT_EQ(w.ListBox1->ColumnCount(), 4);
  EXPECT_TRUE(w.ListBox1->HasHeading());
  EXPECT_EQ(w.ListBox1->Heading(0), "Pos.Nr.");
  EXPECT_EQ(w.ListBox1->Heading(3), "Spalte3");
  // The numbers repeat because the first and third lines hold two records each. The point in "1.5"
  // has become a comma through the replacement that is preset in the window.
  EXPECT_EQ(Grid(w), (std::vector<std::string>{"1|1,5|a|5", "1|2|b|7", "2|3|c|5", "3|4|d|", "3|5|e|8"}));

  EXPECT_EQ(Entries(w.pop_SP_Speichern), (std::vector<std::string>{"Spalte1", "Spalte2", "Spalte3", "Alle(Office-Text)"}));
  EXPECT_EQ(w.pop_SP_Speichern->ListIndex(), 0);
  EXPECT_EQ(Entries(w.pop_Aus_Spalte), (std::vector<std::string>{"Spalte1", "Spalte2", "Spalte3"}));
  // The last column is preselected for filtering, whereas the save popup starts at the first.
  EXPECT_EQ(w.pop_Aus_Spalte->ListIndex(), 2);
  // The third column reads 5, 7, 5, empty, 8: the second 5 is not listed again and the empty cell
  // gives no entry.
  EXPECT_EQ(Entries(w.pop_Mit_Filter), (std::vector<std::string>{"5", "7", "8", "Kein"}));
  EXPECT_EQ(w.pop_Mit_Filter->Text(), "Kein");
  // The buffer ends in one empty spare slot, at the place where the popup shows "Kein".
  EXPECT_EQ(Module1::str_buffer.Items(), (std::vector<std::string>{"5", "7", "8", ""}));

  EXPECT_EQ(w.Status_Anz->Text(), "Anwenden beendet.");
  EXPECT_EQ(w.Proz_Anz->Text(), "100%");
  const auto log = Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "Anwenden gestartet.");
  EXPECT_EQ(log.back(), "Anwenden beendet.");

  // Another column chosen by the user: its distinct values, in row order.
  Choose(w.pop_Aus_Spalte, 0);
  EXPECT_EQ(Entries(w.pop_Mit_Filter), (std::vector<std::string>{"1,5", "2", "3", "4", "5", "Kein"}));
  EXPECT_EQ(w.pop_Mit_Filter->ListIndex(), 5);
  // No column chosen: the row numbers.
  w.pop_Aus_Spalte->SetListIndex(-1);
  // Popup entry i stands for grid column i + 1, so -1 lands on column 0. Its numbers 1, 1, 2, 3, 3
  // shrink to three values.
  EXPECT_EQ(Entries(w.pop_Mit_Filter), (std::vector<std::string>{"1", "2", "3", "Kein"}));
}

// The progress of the step before never stands beside a new preview, a
// refused one or one of an empty text.
TEST_F(PreviewTest, EachPreviewStartsWithAnEmptyProgressField) {
  File_Checker& w = Former("(1;2;3;)" + CRLF);
  Framing(w, "(", ")", ";", "3");
  Anwenden(w);
  ASSERT_EQ(w.Proz_Anz->Text(), "100%");
  Click(w.Bt_Anwenden);
  // Checked before the threads run: the click itself empties the field, not the thread.
  EXPECT_EQ(w.Proz_Anz->Text(), "");
  RunThreads();
  EXPECT_EQ(w.Proz_Anz->Text(), "100%");

  w.S_Anzahl->SetText("0");
  Anwenden(w);
  EXPECT_EQ(w.Status_Anz->Text(), fileformer::kFieldCountRefused);
  EXPECT_EQ(w.Proz_Anz->Text(), "");

  w.S_Anzahl->SetText("3");
  // This run brings back "100%", so that the preview of the empty text has something to clear.
  Anwenden(w);
  w.myEditField->SetText("");
  Anwenden(w);
  EXPECT_EQ(w.Status_Anz->Text(), "Anwenden gestartet.");
  EXPECT_EQ(w.Proz_Anz->Text(), "");
}

TEST_F(PreviewTest, EveryCellGoesThroughTheRemovalListAndTheReplacement) {
  File_Checker& w = Former("a.b°;x.y;" + CRLF);
  Framing(w, "", "", ";", "2");
  w.Filter_Ch->SetText("°");
  w.alt_ersetz->SetText(" . ");
  w.neu_ersetz->SetText(" : ");
  Anwenden(w);
  // The removed "°" leaves a space behind, and the blanks around "." and ":" in the two
  // replacement fields do not count. Separator mode fills only column 1, hence the empty second
  // cell.
  EXPECT_EQ(Grid(w), (std::vector<std::string>{"1|a:b |", "2|x:y|"}));
  // Line mode: the whole line as one cell.
  Framing(w, "", "", "", "1");
  w.Filter_Ch->SetText("");
  Anwenden(w);
  // With no separator set the semicolons are plain text and stay in the cell.
  EXPECT_EQ(Grid(w), (std::vector<std::string>{"1|a:b°;x:y;"}));
}

TEST_F(PreviewTest, AnEmptyTextOnlyResetsTheFilterListAndLogsTheStart) {
  File_Checker& w = Former("(1;2;3;)" + CRLF);
  Framing(w, "(", ")", ";", "3");
  Anwenden(w);
  const auto gridBefore = Grid(w);
  w.myEditField->SetText("");
  // Differs from the three columns on show, to tell what follows the new count (Zellen_Anzahl)
  // from what stays with the old preview (grid and column popup).
  w.S_Anzahl->SetText("2");
  w.Proz_Anz->SetText("");
  const size_t logBefore = Log().size();
  Anwenden(w);
  EXPECT_EQ(Grid(w), gridBefore);
  EXPECT_EQ(Entries(w.pop_Aus_Spalte).size(), 3u);
  EXPECT_EQ(w.Zellen_Anzahl, 2);
  // Only the spare slot is left, the values of the earlier preview are gone.
  EXPECT_EQ(Module1::str_buffer.Count(), 1);
  EXPECT_EQ(w.Status_Anz->Text(), "Anwenden gestartet.");
  EXPECT_EQ(w.Proz_Anz->Text(), "");
  EXPECT_TRUE(w.BT_Vek_Save->Enabled());
  const auto log = Log();
  // One new message: the preview of an empty text logs its start but no end.
  ASSERT_EQ(log.size(), logBefore + 1);
  EXPECT_EQ(log.back(), "Anwenden gestartet.");
}

TEST_F(PreviewTest, AnEmptyGridGivesKeinAlone) {
  // A line without the start marker gives no row, so there is text to preview but nothing to list.
  File_Checker& w = Former("x" + CRLF);
  Framing(w, "(", ")", ";", "3");
  Anwenden(w);
  EXPECT_EQ(w.ListBox1->ListCount(), 0);
  EXPECT_EQ(Entries(w.pop_Mit_Filter), (std::vector<std::string>{"Kein"}));
  EXPECT_EQ(w.pop_Mit_Filter->ListIndex(), 0);
}

// A count outside 1 .. 256 is refused before anything runs: the grid and
// the popups of the last preview stay, and the exports stay as they were.
TEST_F(PreviewTest, FieldCountsOutsideOneTo256AreRefused) {
  File_Checker& w = Former("(1;2;)" + CRLF);
  Framing(w, "(", ")", ";", "2");
  Anwenden(w);
  ASSERT_EQ(Grid(w), (std::vector<std::string>{"1|1|2"}));
  for (const char* count : {"abc", "0", "-1", "257", "999999999"}) {
    SCOPED_TRACE(count);
    w.S_Anzahl->SetText(count);
    Anwenden(w);
    EXPECT_EQ(w.Status_Anz->Text(), "Anzahl der Spalten muss zwischen 1 und 256 liegen.");
    EXPECT_EQ(Grid(w), (std::vector<std::string>{"1|1|2"}));
    EXPECT_EQ(Entries(w.pop_SP_Speichern), (std::vector<std::string>{"Spalte1", "Spalte2", "Alle(Office-Text)"}));
    // Still the end of the accepted preview above: a refusal shows in the status field and logs
    // nothing.
    EXPECT_EQ(Log().back(), "Anwenden beendet.");
    // The exports read the same count field and refuse it with the same message, before their save
    // dialog.
    for (fw::PushButton* b : {w.BT_Vek_Save, w.BT_Office_save}) {
      Click(b);
      EXPECT_EQ(w.Status_Anz->Text(), "Anzahl der Spalten muss zwischen 1 und 256 liegen.");
    }
    for (const DialogRequest& r : DialogRequests()) EXPECT_NE(r.kind, "save");  // no export started
  }
  w.S_Anzahl->SetText("256");
  Anwenden(w);
  EXPECT_EQ(w.ListBox1->ColumnCount(), fileformer::kMaxFieldCount + 1);
  // The prefix is enough: the record fills two cells and the other 254 are empty.
  EXPECT_EQ(Grid(w).front().substr(0, 6), "1|1|2|");
}

TEST_F(PreviewTest, ASecondPressEndsTheRunningPreviewAndStartsAnew) {
  File_Checker& w = FiftyRecords();
  Click(w.Bt_Anwenden);
  for (int i = 0; i < 40; ++i) fw::Yield();  // part of the way
  // These two checks make sure the second press falls into a running preview. If the thread did
  // more or less between two yields, the 40 above would have to change.
  ASSERT_GT(w.ListBox1->ListCount(), 0);
  ASSERT_LT(w.ListBox1->ListCount(), 50);
  Click(w.Bt_Anwenden);
  RunThreads();
  ASSERT_EQ(w.ListBox1->ListCount(), 50);  // one grid, not two run into each other
  EXPECT_EQ(w.ListBox1->Cell(49, 1), "50");
  // Fifty distinct values and "Kein".
  EXPECT_EQ(w.pop_Mit_Filter->ListCount(), 51);
  const auto log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "Anwenden gestartet."), 2);
  // The preview that was cut short logs no end, so two starts stand against one end.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Anwenden beendet."), 1);
}

TEST_F(PreviewTest, ClosingTheWindowEndsThePreviewWithoutOpeningANewWindow) {
  File_Checker& w = FiftyRecords();
  Click(w.Bt_Anwenden);
  for (int i = 0; i < 20; ++i) fw::Yield();
  // The window may be gone from here on, so w is not used again and the checks go through
  // OpenInstance and the log.
  CloseBox(w);
  RunThreads();
  Pump();
  EXPECT_EQ(fw::OpenInstance<File_Checker>(), nullptr);
  const auto log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "Anwenden beendet."), 0);
  // A thread that asked for the window after the close would open a second one, and this message
  // would be logged twice.
  EXPECT_EQ(std::count(log.begin(), log.end(), "File Former gestartet."), 1);
}

// Loading a file while a preview runs ends the preview: the grid then holds
// the new text's rows only, once the new preview has run.
TEST_F(PreviewTest, LoadingAFileEndsARunningPreview) {
  File_Checker& w = FiftyRecords();
  Click(w.Bt_Anwenden);
  for (int i = 0; i < 40; ++i) fw::Yield();
  ASSERT_GT(w.ListBox1->ListCount(), 0);
  WriteFile(PathIn("new.txt"), "(7;)" + CRLF + "(8;)" + CRLF);
  AnswerNextOpenDialog(PathIn("new.txt"));
  Click(w.openTextBtn);
  RunThreads();
  // Loading empties the grid and starts no preview of its own.
  EXPECT_EQ(w.ListBox1->ListCount(), 0);
  EXPECT_FALSE(w.BT_Vek_Save->Enabled());  // no preview has built the popups
  const auto log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "Anwenden beendet."), 0);
  Anwenden(w);
  // The framing set by FiftyRecords still holds, so the new file is cut into one field per record
  // without setting it again.
  EXPECT_EQ(Grid(w), (std::vector<std::string>{"1|7", "2|8"}));
}

// A filter column chosen while another choice still builds the filter popup:
// the popup holds the values of the column chosen last, each once.
TEST_F(PreviewTest, FilterPopupRebuildsDoNotMix) {
  File_Checker& w = Former("(1;a;)(1;b;)(2;a;)(3;c;)" + CRLF);
  Framing(w, "(", ")", ";", "2");
  Anwenden(w);
  ASSERT_EQ(Entries(w.pop_Mit_Filter), (std::vector<std::string>{"a", "b", "c", "Kein"}));
  // The first choice has to run in a thread of its own, so that it can stop at a yield and let the
  // second one in. The thread is a local that refers to w, so RunThreads must finish it before the
  // test ends.
  fw::Thread chooser;
  chooser.Body = [&] { w.pop_Aus_Spalte->Choose(1); };
  chooser.Run();
  fw::detail::RunPendingThreads();  // the rebuild for column 2 has begun and yields
  w.pop_Aus_Spalte->Choose(0);      // runs here, the other one goes on between its yields
  RunThreads();
  EXPECT_EQ(Entries(w.pop_Mit_Filter), (std::vector<std::string>{"1", "2", "3", "Kein"}));
  EXPECT_EQ(w.pop_Mit_Filter->Text(), "Kein");
  EXPECT_EQ(Module1::str_buffer.Count(), 4);  // three values and the spare slot
}

// The next field begins after the whole separator.
TEST_F(PreviewTest, SeparatorsOfSeveralCharacters) {
  const struct {
    std::string text, start, stop, sep, count;
    std::vector<std::string> grid;
  } cases[] = {
      {"(1::2::3::)" + CRLF, "(", ")", "::", "3", {"1|1|2|3"}},
      {"1<->2<->" + CRLF, "", "", "<->", "1", {"1|1", "2|2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sep);
    File_Checker& w = Former(c.text);
    Framing(w, c.start, c.stop, c.sep, c.count);
    Anwenden(w);
    EXPECT_EQ(Grid(w), c.grid);
  }
}

}  // namespace
