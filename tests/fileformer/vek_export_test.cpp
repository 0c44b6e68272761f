// The "Vekplot" export: the compact measurement file's bytes, the save
// dialog's suggestion, the status line and log, and the failure paths.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "export_support.h"
#include "fileformer/VekExport.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/output_targets.h"

namespace {

// Little-endian float32.
std::string F32(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
  return s;
}

std::string Compact(float end, const std::vector<float>& values) {
  std::string s = F32(end) + F32(1.0f);
  for (float v : values) s += F32(v);
  return s;
}

// An independent reader of the compact layout: E, 1.0, then the values up to E.
struct CompactContent {
  float end = 0, mark = 0;
  std::vector<float> values;
};
CompactContent ReadCompact(const std::string& bytes) {
  auto at = [&](size_t off) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[off + i])) << (8 * i);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  };
  CompactContent c;
  if (bytes.size() < 8) return c;
  c.end = at(0);
  c.mark = at(4);
  for (size_t off = 8; off + 4 <= bytes.size(); off += 4) c.values.push_back(at(off));
  return c;
}

class VekExportTest : public ExportTest {
 protected:
  // Presses "Vekplot", answers the save dialog and pumps the export to its end.
  void Export(const std::optional<std::string>& answer = std::string("out.vek")) {
    ExportTest::Export(File_Checker::Get().BT_Vek_Save, answer);
  }
  // Builds the preview, chooses its first filter value of filterColumn (which
  // must be `value`) and the first column to save, as the user does.
  void ChooseFromPreview(File_Checker& w, int filterColumn, const std::string& value) {
    Click(w.Bt_Anwenden);
    ASSERT_TRUE(PumpUntil([&] { return w.Status_Anz->Text() == "Anwenden beendet."; }));
    Choose(w.pop_Aus_Spalte, filterColumn);
    ASSERT_EQ(w.pop_Mit_Filter->List(0), value);
    Choose(w.pop_Mit_Filter, 0);
    Choose(w.pop_SP_Speichern, 0);
  }
};

TEST_F(VekExportTest, ThreeRecordsGiveTheirValuesWithTheDataEndAndTheTexts) {
  File_Checker& w = Prepare("(1.5;x;y;)\r\n(2;a;b;)(-3.25;c;d;)\r\n");
  w.neu_ersetz->SetText("");  // no replacement
  Export();
  EXPECT_EQ(ReadFile("out.vek"), Compact(20.0f, {1.5f, 2.0f, -3.25f}));
  const CompactContent c = ReadCompact(ReadFile("out.vek"));
  EXPECT_EQ(c.end, 20.0f);
  EXPECT_EQ(c.mark, 1.0f);
  EXPECT_EQ(c.values, (std::vector<float>{1.5f, 2.0f, -3.25f}));

  ASSERT_EQ(SaveDialogs().size(), 1u);
  EXPECT_EQ(SaveDialogs()[0].fileType, "any");
  EXPECT_EQ(SaveDialogs()[0].suggestedName, PathIn("input_Kein_.vek"));
  EXPECT_EQ(w.Status_Anz->Text(), "Vekplot speichern beendet.");
  EXPECT_EQ(w.Proz_Anz->Text(), "100%");
  EXPECT_FALSE(w.ist_vekplot_file);
  EXPECT_EQ(w.M, nullptr);
  EXPECT_EQ(ExportLog(), (std::vector<std::string>{"Vekplot speichern gestartet.", "Vekplo speichern beendet.",
                                                   "Vekplot Messfile out.vek erstellt."}));
  EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(VekExportTest, ColumnFilterAndReplacementChoices) {
  struct Case {
    const char* name;
    std::string input;
    int save, filterColumn;
    std::string filter;
    std::vector<float> values;
  } cases[] = {
      {"no accepted record", "1;2;3;\r\nabc\r\n\r\n", 0, 2, "Kein", {}},
      {"all columns write nothing", "(1;2;3;)(4;5;6;)\r\n", 3, 2, "Kein", {}},
      {"first column", "(1;2;3;)(4;5;6;)\r\n", 0, 2, "Kein", {1.0f, 4.0f}},
      {"third column", "(1;2;3;)(4;5;6;)\r\n(7;8;9;)\r\n", 2, 2, "Kein", {3.0f, 6.0f, 9.0f}},
      {"filter on column 2", "(1;2;3;)(4;5;6;)\r\n(7;2;9;)\r\n", 0, 1, "2", {1.0f, 7.0f}},
      {"decimal comma after the default replacement", "(1.5;0.25;3;)\r\n", 1, 2, "Kein", {0.25f}},
      {"removal list takes the unit", "(12.5nT;1;1;)\r\n", 0, 2, "Kein", {12.5f}},
      {"record without separator gives its empty slot", "(abc)\r\n", 0, 2, "Kein", {0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File_Checker& w = Prepare(c.input);
    Columns(c.save, c.filterColumn, c.filter);
    w.Filter_Ch->SetText("nT");
    Export();
    EXPECT_EQ(ReadFile("out.vek"), Compact(static_cast<float>(8 + 4 * c.values.size()), c.values));
    EXPECT_EQ(w.Status_Anz->Text(), "Vekplot speichern beendet.");
    if (c.filter != "Kein") {
      EXPECT_EQ(SaveDialogs().back().suggestedName, PathIn("input_" + c.filter + "_.vek"));
    }
  }
}

TEST_F(VekExportTest, SuggestedName) {
  struct Case {
    std::string in, filter, name;
  } cases[] = {
      {"/data/messung.txt", "Kein", "/data/messung_Kein_.vek"},
      {"/data/messung.csv", "12,5", "/data/messung_12,5_.vek"},
      {"/data/port.log", "a/b", "/data/port_a_b_.vek"},  // no folder made of the value
      {"abc", "Kein", "_Kein_.vek"},
      {"", "Kein", "_Kein_.vek"},
  };
  for (const Case& c : cases) EXPECT_EQ(fileformer::VekSuggestedName(c.in, c.filter), c.name) << c.in;
}

// The user's own cancel is no error: either export says in the status line
// and the log that it was cancelled, with no box and no file.
TEST_F(VekExportTest, ACancelledSaveDialogSaysTheExportWasCancelled) {
  struct Case {
    fw::PushButton* File_Checker::*button;
    const char* started;
    const char* cancelled;
  } cases[] = {
      {&File_Checker::BT_Vek_Save, "Vekplot speichern gestartet.", "Vekplot speichern abgebrochen."},
      {&File_Checker::BT_Office_save, "Text-Office speichern gestartet.", "Text-Office speichern abgebrochen."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.started);
    File_Checker& w = Prepare("(1;2;3;)\r\n");
    ExportTest::Export(w.*(c.button), std::nullopt);
    EXPECT_TRUE(PendingFilesIn(Dir()).empty());
    EXPECT_FALSE(Exists("out.vek"));
    EXPECT_FALSE(Exists("Office_Text_.txt"));
    EXPECT_EQ(w.Status_Anz->Text(), c.cancelled);
    EXPECT_EQ(w.Proz_Anz->Text(), "");
    EXPECT_EQ(ExportLog(), (std::vector<std::string>{c.started, c.cancelled}));
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_TRUE(w.BT_Vek_Save->Enabled());
    EXPECT_TRUE(w.BT_Office_save->Enabled());
    w.Close();
    Pump();
  }
}

// What either export does beside its normal road, with its own texts: the
// compact export says it in the status line and the log, the office export
// in its message box as well.
struct ExportKind {
  const char* what;
  fw::PushButton* File_Checker::*button;
  const char* output;
  const char* started;
  const char* notCreated;
  const char* notWritten;
  const char* cancelled;
  bool box;
};
const ExportKind kKinds[] = {
    {"compact", &File_Checker::BT_Vek_Save, "out.vek", "Vekplot speichern gestartet.",
     "Fehler beim erstellen des Vekplot Messfiles!", "Fehler beim Schreiben des Vekplot Messfiles!",
     "Vekplot speichern abgebrochen.", false},
    {"office", &File_Checker::BT_Office_save, "office.txt", "Text-Office speichern gestartet.",
     "The text file could not be created.", "The text file could not be written.",
     "Text-Office speichern abgebrochen.", true},
};

// Refused before anything opens it: a target that cannot be made, one that
// is no plain file (a pipe whose reader never reads would hold the window, a
// device swallow the output), and the export's own input under any of its
// names, which the export would destroy before it read a line.
TEST_F(VekExportTest, EitherExportRefusesATargetItMustNotWrite) {
  const std::string input = "(1;2;3;)\r\n";
  ReadingPipe pipe(PathIn("pipe"));
  ASSERT_TRUE(pipe.Ready());
  ASSERT_EQ(::symlink("/dev/zero", PathIn("null").c_str()), 0);
  for (const ExportKind& k : kKinds) {
    for (const char* target :
         {"no/such/folder/x", "input.txt", "input-link.txt", "input-hard.txt", "pipe", "null", "/dev/full"}) {
      SCOPED_TRACE(std::string(k.what) + " into " + target);
      File_Checker& w = Prepare(input);
      ASSERT_EQ(::symlink(PathIn("input.txt").c_str(), PathIn("input-link.txt").c_str()), 0);
      ASSERT_EQ(::link(PathIn("input.txt").c_str(), PathIn("input-hard.txt").c_str()), 0);
      ClearMessageBoxes();
      ExportTest::Export(w.*(k.button), std::string(target));
      EXPECT_EQ(ReadFile("input.txt"), input);
      EXPECT_EQ(w.Status_Anz->Text(), k.notCreated);
      EXPECT_NE(w.Proz_Anz->Text(), "100%");
      EXPECT_EQ(ExportLog(), (std::vector<std::string>{k.started, k.notCreated}));
      EXPECT_EQ(MessageBoxes(), k.box ? std::vector<std::string>{k.notCreated} : std::vector<std::string>{});
      EXPECT_TRUE(PendingFilesIn(Dir()).empty());
      w.Close();
      Pump();
      ::unlink(PathIn("input-link.txt").c_str());
      ::unlink(PathIn("input-hard.txt").c_str());
    }
  }
  EXPECT_TRUE(pipe.StillAPipe());
  EXPECT_FALSE(pipe.Received());
  pipe.CloseReader();  // the program goes on: nothing ever wrote into it
  struct stat st{};
  ASSERT_EQ(stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// An input gone, turned into a folder or into a pipe by export time: either
// export ends with its failure text, no end texts, and no output file.
TEST_F(VekExportTest, AnInputThatCannotBeReadEndsEitherExportWithItsFailureText) {
  struct Kind {
    const char* what;
    fw::PushButton* File_Checker::*button;
    const char* output;
    std::vector<std::string> log;
  } kinds[] = {
      {"compact", &File_Checker::BT_Vek_Save, "out.vek",
       {"Vekplot speichern gestartet.", "Fehler beim erstellen des Vekplot Messfiles!"}},
      {"office", &File_Checker::BT_Office_save, "office.txt",
       {"Text-Office speichern gestartet.", "The text file could not be created."}},
  };
  const std::function<void(const std::string&)> spoil[] = {
      [](const std::string& path) { std::remove(path.c_str()); },
      [](const std::string& path) {
        std::remove(path.c_str());
        ::mkdir(path.c_str(), 0700);
      },
      [](const std::string& path) {
        std::remove(path.c_str());
        ::mkfifo(path.c_str(), 0600);
      },
  };
  for (const Kind& k : kinds) {
    for (size_t i = 0; i < std::size(spoil); ++i) {
      SCOPED_TRACE(std::string(k.what) + " " + std::to_string(i));
      File_Checker& w = Prepare("(1;2;3;)\r\n");
      Columns(0, 2, "Kein");
      spoil[i](PathIn("input.txt"));
      w.Proz_Anz->SetText("");
      ExportTest::Export(w.*(k.button), std::string(k.output));
      EXPECT_FALSE(Exists(k.output));
      EXPECT_EQ(w.Status_Anz->Text(), k.log.back());
      EXPECT_EQ(w.Proz_Anz->Text(), "");
      EXPECT_EQ(ExportLog(), k.log);
      EXPECT_TRUE(MessageBoxes().empty());
      EXPECT_TRUE(w.BT_Vek_Save->Enabled());  // a failed export frees the buttons too
      EXPECT_TRUE(w.BT_Office_save->Enabled());
      w.Close();
      Pump();
      std::filesystem::remove_all(PathIn("input.txt"));
    }
  }
}

// The progress of the step before never stands beside a new export's texts,
// whether it ends quietly or is refused.
TEST_F(VekExportTest, EachExportStartsWithAnEmptyProgressField) {
  File_Checker& w = Prepare("(1;2;3;)\r\n");
  Export();
  ASSERT_EQ(w.Proz_Anz->Text(), "100%");
  Export(std::nullopt);  // cancelled
  EXPECT_EQ(w.Status_Anz->Text(), "Vekplot speichern abgebrochen.");
  EXPECT_EQ(w.Proz_Anz->Text(), "");

  ExportTest::Export(w.BT_Office_save, std::string("office.txt"));
  ASSERT_EQ(w.Proz_Anz->Text(), "100%");
  ExportTest::Export(w.BT_Office_save, std::nullopt);
  EXPECT_EQ(w.Status_Anz->Text(), "Text-Office speichern abgebrochen.");
  EXPECT_EQ(w.Proz_Anz->Text(), "");

  Export();
  w.S_Anzahl->SetText("0");
  Click(w.BT_Vek_Save);
  EXPECT_EQ(w.Status_Anz->Text(), fileformer::kFieldCountRefused);
  EXPECT_EQ(w.Proz_Anz->Text(), "");
}

// With the separator "," and the default replacement "." by ",", the preview
// offers the filter value "1,5": the compact export takes the record the
// preview shows with it, as the office export does.
TEST_F(VekExportTest, TheFilterValueThePreviewOffersWhenTheReplacementMakesTheSeparator) {
  File_Checker& w = OpenFormer();
  LoadText(w, "input.txt", "(1.5,a,)\r\n(2.5,b,)\r\n");
  Framing("(", ")", ",", 2);
  ChooseFromPreview(w, 0, "1,5");
  Export();
  EXPECT_EQ(ReadFile("out.vek"), Compact(12.0f, {1.5f}));
  EXPECT_EQ(w.Status_Anz->Text(), "Vekplot speichern beendet.");
  ExportTest::Export(w.BT_Office_save, std::string("office.txt"));
  EXPECT_EQ(ReadFile("office.txt"), "1,5;\r\n");
}

TEST_F(VekExportTest, ExistingFileIsReplaced) {
  WriteFile("out.vek", std::string(100, 'x'));
  Prepare("(1;2;3;)\r\n");
  Export();
  EXPECT_EQ(ReadFile("out.vek"), Compact(12.0f, {1.0f}));
}

// A disk that fills up while either export writes: no file of the new
// output, the older file of its name whole, the failure named as a write
// failure, and none of the end texts; no progress beside it either, also
// where the failure comes only when the file is closed after the last line
// (one line without a line end, whose last record is all of the input).
TEST_F(VekExportTest, AFullDiskKeepsTheOlderFileAndSaysSo) {
  std::string lines, oneLine;
  for (int i = 1; i <= 5000; ++i) {
    lines += "(" + std::to_string(i) + ";1;1;)\r\n";
    oneLine += "(" + std::to_string(i) + ";1;1;)";
  }
  for (const ExportKind& k : kKinds) {
    for (const std::string& input : {lines, oneLine}) {
      SCOPED_TRACE(std::string(k.what) + (input == lines ? " of lines" : " of one line"));
      const std::string older = "an older file of this name";
      WriteFile(k.output, older);
      File_Checker& w = Prepare(input);
      Columns(0, 2, "Kein");
      w.Proz_Anz->SetText("");
      ClearMessageBoxes();
      AnswerNextSaveDialog(std::string(k.output));
      {
        // Room for the log's few lines, not for the output.
        const FileSizeLimit full(static_cast<rlim_t>(RawLog().size() + 2000));
        Click(w.*(k.button));
        Finish();
      }
      EXPECT_EQ(ReadFile(k.output), older);
      EXPECT_TRUE(PendingFilesIn(Dir()).empty());
      EXPECT_EQ(w.Status_Anz->Text(), k.notWritten);
      EXPECT_EQ(w.Proz_Anz->Text(), "");
      EXPECT_EQ(ExportLog(), (std::vector<std::string>{k.started, k.notWritten}));
      EXPECT_EQ(MessageBoxes(), k.box ? std::vector<std::string>{k.notWritten} : std::vector<std::string>{});
      EXPECT_FALSE(w.ist_vekplot_file);
      EXPECT_EQ(w.M, nullptr);
      w.Close();
      Pump();
    }
  }
}

// A file that takes no more values (its data end would no longer be exact)
// cannot hold the whole input, and a file of the first values would look
// complete: none is kept, and the texts say why.
TEST_F(VekExportTest, AnInputWithMoreValuesThanTheFileHoldsKeepsNoFile) {
  WriteFile("out.vek", "older");
  File_Checker& w = Prepare("(1;x;y;)\r\n(2;x;y;)\r\n(3;x;y;)\r\n");
  w.M_MaxValues = 2;
  Export();
  EXPECT_EQ(ReadFile("out.vek"), "older");
  EXPECT_TRUE(PendingFilesIn(Dir()).empty());
  const std::string tooMany = "Fehler beim erstellen des Vekplot Messfiles! Mehr als 16777214 Werte.";
  EXPECT_EQ(w.Status_Anz->Text(), tooMany);
  EXPECT_NE(w.Proz_Anz->Text(), "100%");
  EXPECT_EQ(ExportLog(), (std::vector<std::string>{"Vekplot speichern gestartet.", tooMany}));

  // Exactly full, nothing left over: a complete file.
  Prepare("(1;x;y;)\r\n(2;x;y;)\r\n");
  File_Checker::Get().M_MaxValues = 2;
  Export();
  EXPECT_EQ(ReadFile("out.vek"), Compact(16.0f, {1.0f, 2.0f}));
  EXPECT_EQ(File_Checker::Get().Status_Anz->Text(), "Vekplot speichern beendet.");
}

// Closing the window ends either export: its unfinished file goes, an older
// file of the name stays whole, and the log says the export was ended.
TEST_F(VekExportTest, ClosingTheWindowEndsEitherExportAndKeepsTheOlderFile) {
  for (const ExportKind& k : kKinds) {
    SCOPED_TRACE(k.what);
    WriteFile(k.output, "older");
    CloseWhileExporting(k.button, k.output);
    EXPECT_EQ(ReadFile(k.output), "older");
    EXPECT_TRUE(PendingFilesIn(Dir()).empty());
    const std::vector<std::string> log = Log();
    EXPECT_EQ(log.back(), k.cancelled);
    EXPECT_EQ(Count(log, k.cancelled), 1);
    EXPECT_EQ(Count(log, "Vekplo speichern beendet."), 0);
    EXPECT_EQ(Count(log, "Text-Office speichern beendet."), 0);
    EXPECT_TRUE(MessageBoxes().empty());
  }
}

TEST_F(VekExportTest, ClosingTheWindowDuringTheSaveDialogCreatesNoFile) {
  CloseDuringSaveDialog(&File_Checker::BT_Vek_Save, "out.vek");
  EXPECT_EQ(Count(Log(), "Fehler beim erstellen des Vekplot Messfiles!"), 0);
}

// The capture file is the input: a new capture may replace it, but not while
// the export (which leaves the capture running) still reads it.
TEST_F(VekExportTest, ANewCaptureIsRefusedTheCaptureFileTheExportReads) {
  fw::testing::PtyMeter meter;
  File_Checker& w = PrepareCapture(meter);
  ASSERT_TRUE(w.port_is_open);
  std::string sent;
  std::vector<float> values;
  for (int i = 1; i <= 200; ++i) {
    sent += "(" + std::to_string(i) + ";1;1;)\r\n";
    values.push_back(static_cast<float>(i));
  }
  meter.Send(sent);
  ASSERT_TRUE(PumpUntil([&] { return Count(ReadFile("Port_Open_.txt"), "\r\n") == 400; }));
  Click(w.BT_Open_Port);
  const std::string captured = ReadFile("Port_Open_.txt");

  Columns(0, 2, "Kein");
  w.BT_Vek_Save->SetEnabled(true);
  AnswerNextSaveDialog(std::string("out.vek"));
  Click(w.BT_Vek_Save);
  for (int i = 0; i < 30; ++i) Pump();
  ASSERT_TRUE(fileformer::ExportRunning(w));
  AnswerNextSaveDialog(std::string("Port_Open_.txt"));
  Click(w.BT_Open_Port);
  EXPECT_FALSE(w.port_is_open);
  EXPECT_EQ(Log().back(), "Fehler beim Erstellen des Port-Files Port_Open_.txt!");
  Finish();
  EXPECT_EQ(ReadFile("Port_Open_.txt"), captured);
  EXPECT_EQ(ReadFile("out.vek"), Compact(8.0f + 4 * 200, values));
  EXPECT_EQ(w.Status_Anz->Text(), "Vekplot speichern beendet.");

  // Once it has ended, the capture file may be captured over again.
  AnswerNextSaveDialog(std::string("Port_Open_.txt"));
  Click(w.BT_Open_Port);
  EXPECT_TRUE(w.port_is_open);
  EXPECT_EQ(ReadFile("Port_Open_.txt"), "");
  Click(w.BT_Open_Port);
}

TEST_F(VekExportTest, SecondPressWhileOneRunsIsIgnored) {
  std::string input;
  for (int i = 1; i <= 50; ++i) input += "(" + std::to_string(i) + ";1;1;)\r\n";
  File_Checker& w = Prepare(input);
  AnswerNextSaveDialog(std::string("out.vek"));
  Click(w.BT_Vek_Save);
  Pump();
  ASSERT_TRUE(fileformer::ExportRunning(w));
  // Both buttons cannot be used while it runs; pressed anyway, nothing starts.
  EXPECT_FALSE(w.BT_Vek_Save->Enabled());
  EXPECT_FALSE(w.BT_Office_save->Enabled());
  w.BT_Vek_Save_Action();
  w.BT_Office_save_Action();
  Finish();
  EXPECT_TRUE(w.BT_Vek_Save->Enabled());
  EXPECT_TRUE(w.BT_Office_save->Enabled());
  EXPECT_EQ(SaveDialogs().size(), 1u);
  std::vector<float> values;
  for (int i = 1; i <= 50; ++i) values.push_back(static_cast<float>(i));
  EXPECT_EQ(ReadFile("out.vek"), Compact(8.0f + 4 * 50, values));
  const std::vector<std::string> log = ExportLog();
  EXPECT_EQ(Count(log, "Vekplot speichern gestartet."), 1);
  EXPECT_EQ(Count(log, "Text-Office speichern gestartet."), 0);
  // Afterwards a new export starts as usual.
  Export(std::string("again.vek"));
  EXPECT_EQ(ReadFile("again.vek"), ReadFile("out.vek"));
}

// The whole road: a loaded text, the preview's popups chosen by the user,
// then both exports.
TEST_F(VekExportTest, ChoicesMadeInThePreviewReachBothExports) {
  File_Checker& w = OpenFormer();
  LoadText(w, "input.txt", "(1;a;x;)\r\n(2;b;x;)\r\n(3;a;y;)\r\n");
  ChooseFromPreview(w, 1, "a");
  Export();
  EXPECT_EQ(ReadFile("out.vek"), Compact(16.0f, {1.0f, 3.0f}));
  EXPECT_EQ(SaveDialogs().back().suggestedName, PathIn("input_a_.vek"));

  Choose(w.pop_SP_Speichern, 3);  // "Alle(Office-Text)"
  ExportTest::Export(w.BT_Office_save, std::string("office.txt"));
  EXPECT_EQ(ReadFile("office.txt"), "1;a;x;\r\n3;a;y;\r\n");
}

// What the preview shows is what both exports take: every record with its
// own fields, the filter value as shown (after the replacement), a separator
// of two characters, "Alle(Office-Text)" known by its text, no filter
// without a filter column.
TEST_F(VekExportTest, BothExportsTakeTheRecordsAsThePreviewShowsThem) {
  struct Case {
    const char* what;
    std::string input, sep;
    int columns;  // as typed when the export starts
    int vekSave, officeSave, filterColumn;
    std::string filter;
    std::vector<float> values;
    std::string text;
  } cases[] = {
      {"a record without its own field does not pass", "(3.0;A;8;)(4;;7;)\r\n", ";", 3, 0, 0, 1, "A", {3.0f},
       "3,0;\r\n"},
      {"the filter value as the replacement shows it", "(1.5;x;)\r\n(2.5;y;)\r\n", ";", 3, 0, 3, 0, "1,5", {1.5f},
       "1,5;x;;\r\n"},
      {"a separator of two characters", "(1::2::3::)\r\n", "::", 3, 1, 1, 2, "Kein", {2.0f}, "2;\r\n"},
      {"Alle with the count raised after the preview", "(1;2;3;4;)\r\n", ";", 4, 3, 3, 2, "Kein", {},
       "1;2;3;4;\r\n"},
      {"no filter column chosen counts as Kein", "(1;A;)(2;B;)\r\n", ";", 3, 0, 0, -1, "A", {1.0f, 2.0f},
       "1;\r\n2;\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    File_Checker& w = Prepare(c.input);
    Framing("(", ")", c.sep, 3);  // the preview's three columns
    w.S_Anzahl->SetText(std::to_string(c.columns));
    Columns(c.vekSave, c.filterColumn, c.filter);
    Export(std::string("out.vek"));
    EXPECT_EQ(ReadCompact(ReadFile("out.vek")).values, c.values);
    EXPECT_EQ(w.Status_Anz->Text(), "Vekplot speichern beendet.");
    Columns(c.officeSave, c.filterColumn, c.filter);
    ExportTest::Export(w.BT_Office_save, std::string("office.txt"));
    EXPECT_EQ(ReadFile("office.txt"), c.text);
    EXPECT_EQ(w.Status_Anz->Text(), "Text-Office speichern beendet.");
    w.Close();
    Pump();
  }
}

// Either export shows its steps as it goes: once its first line is done, the
// status line names the replacement's step (two occurrences in the line), the
// progress field shows that line's share and the title is put back; it is
// put back only once, and at the end every line is counted.
TEST_F(VekExportTest, EitherExportShowsItsStepsAsItGoes) {
  std::string input;
  for (int i = 0; i < 100; ++i) input += "(1.5;2.5;x;)\r\n";
  const struct {
    const char* what;
    fw::PushButton* File_Checker::*button;
    const char* output;
    int save;  // the office text replaces in what it writes: all columns
    const char* started;
    const char* finished;
  } kinds[] = {
      {"compact", &File_Checker::BT_Vek_Save, "out.vek", 0, "Vekplot speichern gestartet.",
       "Vekplot speichern beendet."},
      {"office", &File_Checker::BT_Office_save, "office.txt", 3, "Text-Office speichern gestartet.",
       "Text-Office speichern beendet."},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.what);
    File_Checker& w = Prepare(input);
    Columns(k.save, 2, "Kein");
    w.SetTitle("anders");
    AnswerNextSaveDialog(std::string(k.output));
    Click(w.*(k.button));
    for (int i = 0; i < 100 && w.Status_Anz->Text() == k.started; ++i) Pump();
    EXPECT_EQ(w.Status_Anz->Text(), "Zeichen Ersetzen");
    EXPECT_EQ(w.Proz_Anz->Text(), fw::Format(12.0 / 1400, "# .#%"));  // the first record ends at 12 of 1400
    EXPECT_EQ(w.Title(), "Vekplot File Former");
    ASSERT_TRUE(fileformer::ExportRunning(w));
    w.SetTitle("anders");
    Finish();
    EXPECT_EQ(w.Title(), "anders");
    EXPECT_EQ(w.Save_Status, 1200);
    EXPECT_EQ(w.Status_Anz->Text(), k.finished);
    EXPECT_EQ(w.Proz_Anz->Text(), "100%");
    w.Close();
    Pump();
  }
}

// The export yields as it goes: a timer of the window keeps firing while a
// long export runs, and the export still writes every value.
TEST_F(VekExportTest, TheWindowStaysLiveDuringALongExport) {
  std::string input;
  for (int i = 1; i <= 3000; ++i) input += "(" + std::to_string(i) + ";1;1;)\r\n";
  File_Checker& w = Prepare(input);
  int ticks = 0;
  fw::Timer refresh(w, 2, 10);
  refresh.Action = [&] { ++ticks; };
  AnswerNextSaveDialog(std::string("out.vek"));
  Click(w.BT_Vek_Save);
  Pump();
  int cycles = 0;
  while (fileformer::ExportRunning(w) && cycles < 100000) {
    Advance(10);
    ++cycles;
  }
  ASSERT_FALSE(fileformer::ExportRunning(w));
  EXPECT_GT(cycles, 10);           // the export took many turns of the event loop
  EXPECT_GE(ticks, cycles - 1);    // and the timer fired at each of them
  EXPECT_EQ(ReadCompact(ReadFile("out.vek")).values.size(), 3000u);
  EXPECT_EQ(w.Status_Anz->Text(), "Vekplot speichern beendet.");
  EXPECT_EQ(w.Proz_Anz->Text(), "100%");
}

}  // namespace
