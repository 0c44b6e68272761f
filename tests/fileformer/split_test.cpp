// Cutting one export line into records and fields, and the compact file's
// value output.
#include <cstring>

#include "fileformer/CompactFile.h"
#include "fileformer/ExportRun.h"
#include "fileformer/Split.h"
#include "fileformer/Transform.h"
#include "preview_support.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string CRLF = "\r\n";

// The export's choices as plain values, and what the splitter did.
struct Target final : fileformer::SplitTarget {
  bool measurement = false, noFilter = true, allColumns = true;
  int32_t filterColumn = 2, saveColumn = 3;
  std::vector<float> values;
  std::vector<int32_t> recordEnds;
  int32_t counted = -1;
  void WriteValue(float v) override { values.push_back(v); }
  void RecordDone(int32_t e) override { recordEnds.push_back(e); }
  void LineCounted(int32_t len) override { counted = len; }
  void Pass() override {}
};

fileformer::SplitSettings Paren(int32_t n = 3) { return {"(", ")", ";", n, ""}; }

// Splits with the target's choices.
std::string Split(std::string_view line, fileformer::SplitSettings set, Target& t) {
  set.Measurement = t.measurement;
  set.NoFilter = t.noFilter;
  set.FilterColumn = t.filterColumn;
  set.SaveColumn = t.saveColumn;
  set.AllColumns = t.allColumns;
  return fileformer::SplitLine(line, set, t);
}

struct Case {
  const char* what;
  std::string line;
  fileformer::SplitSettings set;
  std::string want;
};

TEST(SplitLine, OfficeTextOfAllColumns) {
  const Case cases[] = {
      {"two records", "(1;2;3;)(4;5;6;)", Paren(), "1;2;3;" + CRLF + "4;5;6;" + CRLF},
      {"text after the last separator is dropped", "(1;2;3)", Paren(), "1;2;;" + CRLF},
      {"no stop marker: to the end of the line", "(1;2;3;", Paren(), "1;2;3;" + CRLF},
      {"text outside records", "x(1;2;3;)y(4;5;6;)z", Paren(), "1;2;3;" + CRLF + "4;5;6;" + CRLF},
      {"other separator", "(1,2,3,)", {"(", ")", ",", 3, ""}, "1;2;3;" + CRLF},
      {"start marker only, no separator", "#12#34", {"#", "", "", 3, ""}, "12" + CRLF + "34" + CRLF},
      {"stop marker only, no separator", "a)b)c)", {"", ")", "", 3, ""}, "a" + CRLF + "b" + CRLF + "c" + CRLF},
      {"stop marker only, with fields", "1;2;)3;4;)", {"", ")", ";", 2, ""}, "1;2;" + CRLF + "3;4;" + CRLF},
      {"a marker as the last character opens nothing", "(1;2;3;)(", Paren(), "1;2;3;" + CRLF},
      {"separator only: one record", "1;2;3;", {"", "", ";", 3, ""}, "1;2;3;" + CRLF},
      {"separator only, last piece dropped", "1;2;3", {"", "", ";", 3, ""}, "1;2;;" + CRLF},
      {"nothing given: the trimmed line", "  12.5 ", {"", "", "", 3, ""}, "12.5" + CRLF},
      {"nothing given, blanks only", "   ", {"", "", "", 3, ""}, CRLF},
      {"more fields than slots", "(1;2;3;4;)", Paren(2), "1;2;" + CRLF},
      {"no separator in the record", "(abc)", Paren(), ";;;" + CRLF},
      {"empty field leaves its slot", "(1;;3;)", Paren(), "1;;3;" + CRLF},
      {"every record starts with empty fields", "(1;2;3;)(;5;)", Paren(), "1;2;3;" + CRLF + ";5;;" + CRLF},
      {"empty record", "()(1;2;3;)", Paren(), "1;2;3;" + CRLF},
      {"column count 0", "(1;2;)", Paren(0), CRLF},
      {"negative column count: no slots", "(1;2;)", Paren(-4), CRLF},
      {"multi-byte markers and fields", "«µ·ä·ö·»", {"«", "»", "·", 3, ""}, "µ;ä;ö;" + CRLF},
      {"markers longer than one character", "<<1;2;>><<3;>>", {"<<", ">>", ";", 2, ""}, "1;2;" + CRLF + "3;;" + CRLF},
      {"separator longer than one character", "(1::2::3::)", {"(", ")", "::", 3, ""}, "1;2;3;" + CRLF},
      {"separator longer than one character, last piece dropped", "(1::2::3)", {"(", ")", "::", 3, ""},
       "1;2;;" + CRLF},
  };
  for (const auto& c : cases) {
    Target t;
    EXPECT_EQ(Split(c.line, c.set, t), c.want) << c.what;
    EXPECT_TRUE(t.values.empty()) << c.what;
    EXPECT_EQ(t.counted, static_cast<int32_t>(c.line.size())) << c.what;
  }
}

TEST(SplitLine, EmptyLinesAndLinesWithoutTheStartMarkerAreNotCounted) {
  for (const char* line : {"", "1;2;3;", "x)"}) {
    Target t;
    EXPECT_EQ(Split(line, Paren(), t), "") << line;
    EXPECT_EQ(t.counted, -1) << line;
    EXPECT_TRUE(t.recordEnds.empty()) << line;
  }
}

TEST(SplitLine, OneColumnAndTheFilter) {
  Target one;
  one.allColumns = false;
  one.saveColumn = 1;
  EXPECT_EQ(Split("(1;2;3;)", Paren(), one), "2;" + CRLF);
  one.saveColumn = 3;  // "Alle(Office-Text)" not chosen by its text: nothing
  EXPECT_EQ(Split("(1;2;3;)", Paren(), one), "");

  fileformer::SplitSettings set = Paren();
  set.FilterValue = "2";
  Target filtered;
  filtered.noFilter = false;
  filtered.filterColumn = 1;
  EXPECT_EQ(Split("(1;2;3;)(4;5;6;)", set, filtered), "1;2;3;" + CRLF);
  filtered.filterColumn = 3;  // slot n exists and is empty
  EXPECT_EQ(Split("(1;2;3;4;)", set, filtered), "");
  filtered.filterColumn = 3;
  EXPECT_EQ(Split("(1;2;3;2;)", set, filtered), "1;2;3;" + CRLF);  // the 4th field lands in slot 3
  // A filter column outside the slots reads as empty: it matches only an empty filter value.
  for (int32_t column : {-1, 4, 99}) {
    filtered.filterColumn = column;
    EXPECT_EQ(Split("(1;2;3;)", set, filtered), "") << column;
    set.FilterValue = "";
    EXPECT_EQ(Split("(1;2;3;)", set, filtered), "1;2;3;" + CRLF) << column;
    set.FilterValue = "2";
  }
  // Without a separator nothing is filtered.
  EXPECT_EQ(Split("(9)", {"(", ")", "", 3, "2"}, filtered), "9" + CRLF);
}

TEST(SplitLine, MeasurementModeWritesTheSaveColumnOfEachAcceptedRecord) {
  Target t;
  t.measurement = true;
  t.allColumns = false;
  t.saveColumn = 0;
  EXPECT_EQ(Split("(1;2;3;)(4,5;5;6;)", Paren(), t), "");
  EXPECT_EQ(t.values, (std::vector<float>{1.0f, 4.5f}));  // a decimal comma reads as a mark

  Target all;
  all.measurement = true;  // "Alle(Office-Text)" writes nothing
  Split("(1;2;3;)(4;5;6;)", Paren(), all);
  EXPECT_TRUE(all.values.empty());

  // "Alle(Office-Text)" is known by its text: a column count raised after
  // the preview puts a data column at its index, and still nothing is saved.
  Target raised;
  raised.measurement = true;
  raised.saveColumn = 3;
  Split("(1;2;3;4;)", Paren(4), raised);
  EXPECT_TRUE(raised.values.empty());

  // A record without a field of its own in the save column saves 0, not the
  // value of the record before it.
  Target fresh;
  fresh.measurement = true;
  fresh.allColumns = false;
  fresh.saveColumn = 0;
  Split("(3,5;A;8;)(;A;7;)", Paren(), fresh);
  EXPECT_EQ(fresh.values, (std::vector<float>{3.5f, 0.0f}));

  Target abc;
  abc.measurement = true;
  abc.allColumns = false;
  abc.saveColumn = 0;
  Split("(abc)", Paren(), abc);
  EXPECT_EQ(abc.values, (std::vector<float>{0.0f}));

  Target plain;  // no separator: the record text, nothing written
  plain.measurement = true;
  plain.saveColumn = 0;
  EXPECT_EQ(Split("  12.5 ", {"", "", "", 3, ""}, plain), "12.5" + CRLF);
  EXPECT_TRUE(plain.values.empty());
}

// In bytes, as the input's length is counted.
TEST(SplitLine, ReportsTheEndOfEveryRecordInBytes) {
  Target t;
  Split("(1;2;3;)()(4;5;6;)", Paren(), t);
  EXPECT_EQ(t.recordEnds, (std::vector<int32_t>{8, 10, 18}));  // the empty record too
  Target u;
  Split("«ä;»«ö;»", {"«", "»", ";", 3, ""}, u);
  EXPECT_EQ(u.recordEnds, (std::vector<int32_t>{6, 13}));
  EXPECT_EQ(u.counted, 14);
}

TEST(SplitLine, EveryRecordIsFilteredOnItsOwnFields) {
  fileformer::SplitSettings set = Paren();
  set.FilterValue = "A";
  Target t;
  t.noFilter = false;
  t.filterColumn = 1;
  // (4;;7;) has no second field: it does not pass a filter "A", in either mode.
  EXPECT_EQ(Split("(3,0;A;8;)(4;;7;)", set, t), "3,0;A;8;" + CRLF);
  t.measurement = true;
  t.allColumns = false;
  t.saveColumn = 0;
  Split("(3,0;A;8;)(4;;7;)", set, t);
  EXPECT_EQ(t.values, (std::vector<float>{3.0f}));
}

// A short line is cut another way than a long one: the same records give the
// same text, values and record ends however long the line they stand in.
TEST(SplitLine, ShortAndLongLinesAreCutAlike) {
  const std::string records[] = {"(1.5;A;3;)", "( 2 ; A ;4;)", "(;A;)()", "x(7;B;1;)y", "(8;A)", "(;;)(9;A;;)",
                                 "(1;A;2;3;4;5;)"};
  for (const std::string& r : records) {
    for (int mode = 0; mode < 3; ++mode) {
      fileformer::SplitSettings set = Paren();
      set.FilterValue = "A";
      Target shortT, longT;
      for (Target* t : {&shortT, &longT}) {
        t->noFilter = mode == 2;
        t->filterColumn = 1;
        t->measurement = mode == 1;
        t->allColumns = mode == 2;
        t->saveColumn = 0;
      }
      const std::string one = Split(r, set, shortT);
      std::string line, want;
      int copies = 0;
      for (; line.size() < 100; ++copies) {
        line += r;
        want += one;
      }
      SCOPED_TRACE(r + " mode " + std::to_string(mode));
      EXPECT_EQ(Split(line, set, longT), want);
      std::vector<float> values;
      std::vector<int32_t> ends;
      for (int i = 0; i < copies; ++i) {
        values.insert(values.end(), shortT.values.begin(), shortT.values.end());
        for (int32_t e : shortT.recordEnds) ends.push_back(e + i * static_cast<int32_t>(r.size()));
      }
      EXPECT_EQ(longT.values, values);
      EXPECT_EQ(longT.recordEnds, ends);
    }
  }
}

TEST(SplitLine, TheFilterViewComparesTheFieldAsThePreviewShowsIt) {
  const fileformer::TextTransform shown = fileformer::TextTransform::Of("nT", ".", ",");
  struct Case {
    const char* what;
    std::string filter;
    std::string want;
  } cases[] = {
      {"the replaced value matches", "1,5", "1.5;nT;3;" + CRLF},
      {"the raw value does not", "1.5", ""},
  };
  for (const Case& c : cases) {
    fileformer::SplitSettings set = Paren();
    set.FilterValue = c.filter;
    set.FilterView = &shown;
    Target t;
    t.noFilter = false;
    t.filterColumn = 0;
    EXPECT_EQ(Split("(1.5;nT;3;)", set, t), c.want) << c.what;
  }
  // Blanks left by the removal list are trimmed away, as in the filter popup.
  fileformer::SplitSettings set = Paren();
  set.FilterValue = "7";
  set.FilterView = &shown;
  Target t;
  t.noFilter = false;
  t.filterColumn = 1;
  EXPECT_EQ(Split("(1;7nT;3;)", set, t), "1;7nT;3;" + CRLF);
}

// --- the compact export's lines: cut first, then removal and replacement per field

struct ExportCase {
  const char* what;
  std::vector<std::string> lines;
  fileformer::SplitSettings framing;
  const char* removal;
  const char* alt;
  const char* neu;
  int32_t filterColumn;  // -1: no filter
  std::string filter;
  int32_t saveColumn;
};

fileformer::ExportSettings SettingsOf(const ExportCase& c) {
  fileformer::ExportSettings s;
  s.split = c.framing;
  s.split.Measurement = true;
  fileformer::ReadChoices(s.split, c.filterColumn, c.filterColumn < 0 ? "Kein" : c.filter, c.saveColumn, "Spalte");
  s.transform = fileformer::TextTransform::Of(c.removal, c.alt, c.neu);
  return s;
}

struct ExportValues {
  std::vector<float> values;
  std::vector<fileformer::TransformSteps> steps;
  bool operator==(const ExportValues& o) const {
    if (values.size() != o.values.size() || steps.size() != o.steps.size()) return false;
    for (size_t i = 0; i < values.size(); ++i)  // bit for bit
      if (std::memcmp(&values[i], &o.values[i], 4) != 0) return false;
    for (size_t i = 0; i < steps.size(); ++i)
      if (steps[i].filtered != o.steps[i].filtered || steps[i].replacements != o.steps[i].replacements ||
          steps[i].anyReplaced != o.steps[i].anyReplaced)
        return false;
    return true;
  }
};

struct ValuesTarget final : fileformer::ExportTarget {
  ExportValues got;
  void WriteValue(float v) override { got.values.push_back(v); }
  void RecordDone(int32_t) override {}
  void LineCounted(int32_t) override {}
  void Pass() override {}
  bool LineDone(const fileformer::TransformSteps& s) override {
    got.steps.push_back(s);
    return true;
  }
};

// The export as it was: each whole line through the removal list and the
// replacement, then cut.
ExportValues CutAfterReplacing(const ExportCase& c) {
  const fileformer::ExportSettings s = SettingsOf(c);
  ValuesTarget t;
  for (const std::string& line : c.lines) {
    fileformer::TransformSteps steps;
    const std::string replaced = s.transform.Apply(line, &steps);
    fileformer::SplitLine(replaced, s.split, t);
    t.LineDone(steps);
  }
  return t.got;
}

ExportValues Exported(const ExportCase& c) {
  const TempFolder dir;
  const std::string path = dir.path() + "/input.txt";
  std::string text;
  for (const std::string& line : c.lines) text += line + CRLF;
  EXPECT_TRUE(fw::ReplaceFileAtomically(fw::FolderItem(path), text));
  const std::unique_ptr<fw::TextInputStream> in = fw::FolderItem(path).OpenAsTextFile();
  ValuesTarget t;
  fileformer::CompactExportLines(*in, SettingsOf(c), t);
  return t.got;
}

// Wherever the removal and the replacement touch neither the separator nor
// a marker, cutting first gives what replacing first gave, bit for bit: on
// short lines (cut by bit masks) and long ones, with the one-byte swap and
// with longer or removed texts.
TEST(CompactExportLines, TheSameAsReplacingFirstWhereNoMarkerIsTouched) {
  const std::string longLine = "(1.25;A;x;)(2.5;B;y;)(3.75;A;z;)(4.125;A;w;)(5.5;C;v;)(6.0;A;u;)";
  const std::vector<std::string> records = {"(1.5;A;3;)", "( 2.25 ; A ;4;)(7.5;B;1;)", "x(0.5;A;1;)y", "(;A;)()",
                                            "(8.5;A)", "(1.5.5;A;2;)", longLine, "", "ohne Klammer"};
  const fileformer::SplitSettings paren{"(", ")", ";", 3, ""};
  const std::vector<ExportCase> cases = {
      {"the default swap, no filter", records, paren, "", ".", ",", -1, "", 0},
      {"the default swap, filter value as shown", records, paren, "", ".", ",", 1, "A", 0},
      {"the default swap, filter on the replaced value", records, paren, "", ".", ",", 0, "1,5", 2},
      {"no replacement", records, paren, "", ".", "", 1, "A", 0},
      {"a longer text replaced", {"(12.5nT;A;)(13nT;A;)", "(1nT;B;)"}, paren, "", "nT", "e1", 1, "A", 0},
      {"a character of two bytes", {"(1µ5;A;)", "(2µ25;Aµ;)"}, paren, "", "µ", ",", 1, "A,", 0},
      {"a removal list", {"(12.5nT;A;)(13µT;A;)", "(1.5;AnT;)"}, paren, "nT,µT", ".", ",", 1, "A", 0},
      {"markers of two bytes", {"[[1.5|A|]][[2.5|B|]]", "[[3.5|A|]]"}, {"[[", "]]", "|", 2, ""}, "", ".", ",", 1,
       "A", 0},
      {"separator only", {"1.5;A;", "2.5;B;3;"}, {"", "", ";", 3, ""}, "", ".", ",", 1, "A", 0},
      {"start marker only", {"#1.5;A;#2.5;A;", "#3.5;B;"}, {"#", "", ";", 3, ""}, "", ".", ",", 1, "A", 0},
      {"stop marker only", {"1.5;A;)2.5;A;)", longLine}, {"", ")", ";", 3, ""}, "", ".", ",", -1, "", 0},
  };
  for (const ExportCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ExportValues before = CutAfterReplacing(c), now = Exported(c);
    EXPECT_TRUE(now == before);
    EXPECT_EQ(now.values, before.values);
    EXPECT_FALSE(before.values.empty());
  }
}

// Where the replacement makes or takes a separator or a marker, the export
// now writes what the preview shows: the fields are cut before it.
TEST(CompactExportLines, CutsBeforeTheReplacementTouchesTheSeparator) {
  const fileformer::SplitSettings comma{"(", ")", ",", 3, ""};
  struct Changed {
    ExportCase c;
    std::vector<float> before, now;
  };
  const std::vector<Changed> cases = {
      {{"separator \",\" and \".\" by \",\": the filter value as the preview shows it",
        {"(1.5,A,)(2.5,B,)"}, comma, "", ".", ",", 0, "1,5", 0},
       {},
       {1.5f}},
      {{"a replacement that makes the separator", {"(1.5;2;)"}, {"(", ")", ";", 3, ""}, "", ".", ";", -1, "", 1},
       {5.0f},
       {2.0f}},
      {{"a replacement of the stop marker", {"(1;2;)x(3;4;)"}, {"(", ")", ";", 3, ""}, "", ")", "]", -1, "", 0},
       {1.0f},
       {1.0f, 3.0f}},
      // The removal list empties the record: the preview still shows it as a
      // row, and a record without fields saves 0.
      {{"a record the removal list empties", {"(x)"}, {"(", ")", ";", 3, ""}, "x", ".", ",", -1, "", 0}, {}, {0.0f}},
  };
  for (const Changed& k : cases) {
    SCOPED_TRACE(k.c.what);
    EXPECT_EQ(CutAfterReplacing(k.c).values, k.before);
    EXPECT_EQ(Exported(k.c).values, k.now);
  }
}

TEST(ReadChoices, NoFilterColumnCountsAsKeinAndAlleIsKnownByItsText) {
  struct Case {
    int32_t filterColumn;
    std::string filterText;
    std::string saveText;
    bool noFilter, all;
  } cases[] = {
      {1, "A", "Spalte1", false, false},
      {1, "Kein", "Spalte1", true, false},
      {-1, "A", "Spalte1", true, false},
      {0, " A ", "Alle(Office-Text)", false, true},
  };
  for (const Case& c : cases) {
    fileformer::SplitSettings set;
    fileformer::ReadChoices(set, c.filterColumn, c.filterText, 2, c.saveText);
    EXPECT_EQ(set.NoFilter, c.noFilter) << c.filterColumn << c.filterText;
    EXPECT_EQ(set.AllColumns, c.all) << c.saveText;
    EXPECT_EQ(set.FilterValue, fw::Trim(c.filterText));
    EXPECT_EQ(set.SaveColumn, 2);
  }
}

// However often it is asked, the progress is redrawn at most once in 50 ms,
// and the clock is read only now and then.
TEST(RedrawPacer, AtMostTwentyRedrawsASecond) {
  int64_t now = 1000;
  int reads = 0;
  fileformer::RedrawPacer pacer([&] {
    ++reads;
    return now;
  });
  int due = 0;
  for (int ms = 0; ms < 1000; ++ms, ++now)
    for (int i = 0; i < 1000; ++i) due += pacer.Due();
  EXPECT_EQ(due, 20);
  EXPECT_LE(reads, 1000 * 1000 / fileformer::RedrawPacer::kCallsPerClockRead + 1);
  EXPECT_GT(reads, 1000);  // still often enough to see every 50 ms
}

TEST(FieldCount, ValThenCIntCappedAbove) {
  EXPECT_EQ(fileformer::FieldCount("3"), 3);
  EXPECT_EQ(fileformer::FieldCount(" 2.5"), 2);  // ties to even
  EXPECT_EQ(fileformer::FieldCount("abc"), 0);
  EXPECT_EQ(fileformer::FieldCount("-2"), -2);
  EXPECT_EQ(fileformer::FieldCount("1e12"), fileformer::kMaxFieldCount);
  for (const char* accepted : {"1", "3", "256", " 255.6"}) EXPECT_TRUE(fileformer::FieldCountAccepted(accepted)) << accepted;
  for (const char* refused : {"0", "-2", "abc", "", "257", "1e12"})
    EXPECT_FALSE(fileformer::FieldCountAccepted(refused)) << refused;
}

using SplitWindowTest = FormerTest;

// The popups as a preview of three columns leaves them.
void ThreeColumns(File_Checker& w, int save, int filterColumn, const std::string& filterValue) {
  for (int j = 1; j <= 3; ++j) {
    w.pop_SP_Speichern->AddRow("Spalte" + std::to_string(j));
    w.pop_Aus_Spalte->AddRow("Spalte" + std::to_string(j));
  }
  w.pop_SP_Speichern->AddRow("Alle(Office-Text)");
  w.pop_SP_Speichern->SetListIndex(save);
  w.pop_Aus_Spalte->SetListIndex(filterColumn);
  w.pop_Mit_Filter->DeleteAllRows();
  w.pop_Mit_Filter->AddRow(filterValue);
  w.pop_Mit_Filter->SetListIndex(0);
}

TEST_F(SplitWindowTest, SplitLineReadsTheWindowAndShowsProgress) {
  File_Checker& w = Former();
  Framing(w, " ( ", ")", " ; ", "3");
  ThreeColumns(w, 3, 2, "Kein");
  w.Save_Status = 100;
  w.Save_laenge = 1000;
  EXPECT_EQ(w.split_line("(1;2;;3;)1234567"), "1;2;;" + CRLF);
  EXPECT_EQ(w.Start_char, "(");
  EXPECT_EQ(w.Stop_char, ")");
  EXPECT_EQ(w.Trenn_char, ";");
  EXPECT_EQ(w.Proz_Anz->Text(), "10.9%");
  EXPECT_EQ(w.Save_Status, 116);

  // The filter value is trimmed; an empty line changes nothing.
  ThreeColumns(w, 1, 0, " 4 ");
  EXPECT_EQ(w.split_line("(1;2;3;)(4;5;6;)"), "5;" + CRLF);
  EXPECT_EQ(w.split_line(""), "");
  EXPECT_EQ(w.Save_Status, 132);

  // An input that was empty when the export began has no progress to show.
  w.Save_laenge = 0;
  w.Proz_Anz->SetText("x");
  w.split_line("(1;2;3;)");
  EXPECT_EQ(w.Proz_Anz->Text(), "x");
}

float FloatAt(const std::string& bytes, size_t offset) {
  float v = 0;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

TEST_F(SplitWindowTest, MeasurementModeAppendsToTheCompactFile) {
  File_Checker& w = Former();
  Framing(w, "(", ")", ";", "3");
  ThreeColumns(w, 0, 2, "Kein");
  w.M = fw::GetFolderItem(PathIn("out.vek")).CreateBinaryFile("any");
  ASSERT_TRUE(w.M);
  ASSERT_TRUE(fileformer::BeginCompactFile(*w.M));
  w.ist_vekplot_file = true;
  w.split_line("(1.5;2;3;)(-3.25;5;6;)");
  w.ist_vekplot_file = false;
  w.split_line("(7;8;9;)");  // office mode now: nothing written
  ASSERT_TRUE(fileformer::FinishCompactFile(*w.M));
  ASSERT_TRUE(w.M->Close());
  w.M.reset();
  const std::string bytes = ReadFile(PathIn("out.vek"));
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(FloatAt(bytes, 0), 16.0f);
  EXPECT_EQ(FloatAt(bytes, 4), 1.0f);
  EXPECT_EQ(FloatAt(bytes, 8), 1.5f);
  EXPECT_EQ(FloatAt(bytes, 12), -3.25f);
}

TEST_F(SplitWindowTest, CompactFileLayoutAndItsLimit) {
  auto m = fw::GetFolderItem(PathIn("c.vek")).CreateBinaryFile("any");
  ASSERT_TRUE(m);
  ASSERT_TRUE(fileformer::BeginCompactFile(*m));
  EXPECT_EQ(m->Position(), 8);
  m->SetPosition(0);  // values go to the end wherever the stream stands
  ASSERT_TRUE(fileformer::AppendCompactValue(*m, 2.0f));
  ASSERT_TRUE(fileformer::FinishCompactFile(*m));
  ASSERT_TRUE(m->Close());
  std::string bytes = ReadFile(PathIn("c.vek"));
  ASSERT_EQ(bytes.size(), 12u);
  EXPECT_EQ(FloatAt(bytes, 0), 12.0f);
  EXPECT_EQ(FloatAt(bytes, 4), 1.0f);
  EXPECT_EQ(FloatAt(bytes, 8), 2.0f);

  // Unfinished: 1000.0 at 0; empty and finished: 8 bytes with E = 8.
  auto e = fw::GetFolderItem(PathIn("e.vek")).CreateBinaryFile("any");
  ASSERT_TRUE(fileformer::BeginCompactFile(*e));
  ASSERT_TRUE(e->Flush());
  EXPECT_EQ(FloatAt(ReadFile(PathIn("e.vek")), 0), 1000.0f);
  ASSERT_TRUE(fileformer::FinishCompactFile(*e));
  ASSERT_TRUE(e->Close());
  bytes = ReadFile(PathIn("e.vek"));
  ASSERT_EQ(bytes.size(), 8u);
  EXPECT_EQ(FloatAt(bytes, 0), 8.0f);

  // At the last exact data end no value is added (a sparse file stands in for
  // 16,777,214 values).
  auto full = fw::GetFolderItem(PathIn("full.vek")).CreateBinaryFile("any");
  ASSERT_TRUE(fileformer::BeginCompactFile(*full));
  full->SetPosition(fileformer::kCompactMaxLength - 4);
  full->WriteSingle(1.0f);
  EXPECT_FALSE(fileformer::AppendCompactValue(*full, 2.0f));
  EXPECT_EQ(full->Length(), fileformer::kCompactMaxLength);
  ASSERT_TRUE(fileformer::FinishCompactFile(*full));
  full->SetPosition(0);
  EXPECT_EQ(full->ReadSingle(), static_cast<float>(fileformer::kCompactMaxLength));
  full->Close();
}

}  // namespace
