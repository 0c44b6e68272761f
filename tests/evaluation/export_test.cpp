// The series text export: the table text, and the export through the window
// (load, "Text", save dialog, thread) beside the chart refresh, cancelled,
// with the file or the window closed while it runs, and on a full disk.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "eval_support.h"
#include "evaluation/ExportTable.h"
#include "evaluation/KonvInText.h"
#include "platform/gui/internal/core.h"
#include "platform/gui/thread_internal.h"
#include "tests/support/as_user.h"
#include "tests/support/dialog_hooks.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/output_targets.h"

namespace {

using evaluation::ExportTable;
using evaluation::ExportText;
using W = ZEM2_Auswerten;

TEST(ExportText, Table) {
  struct Case {
    const char* name;
    ExportTable table;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"one series", {{1.5f, -2.25f, 0}}, "1.5;\r\n-2.25;\r\n0;\r\n"},
      {"a shorter series gives 0 past its end",
       {{1, 2, 3}, {10, 20, 30, 40, 50}},
       "1;10;\r\n2;20;\r\n3;30;\r\n0;40;\r\n0;50;\r\n"},
      {"the mask rounds to two places and shows no -0",
       {{12.345f, 1.999f, -0.001f, 1234567.0f}},
       "12.35;\r\n2;\r\n0;\r\n1234567;\r\n"},
      {"an empty middle series is a column of 0", {{1, 2}, {}, {3}}, "1;0;3;\r\n2;0;0;\r\n"},
      {"no series", {}, ""},
      {"series without values", {{}, {}}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExportText(c.table), c.text) << c.name;

  int cells = 0;
  EXPECT_EQ(evaluation::ExportLine({{1}, {2}, {3}}, 0, [&] { ++cells; }), "1;2;3;");
  EXPECT_EQ(cells, 3);
}

TEST(ExportText, ValueCountFromOffsets) {
  EXPECT_EQ(evaluation::ExportValueCount(64, 84), 6);
  EXPECT_EQ(evaluation::ExportValueCount(64, 64), 1);
  EXPECT_EQ(evaluation::ExportValueCount(72, 68), 0);  // an empty series
  EXPECT_EQ(evaluation::ExportValueCount(72, 40), 0);  // last before first
  EXPECT_EQ(evaluation::ExportValueCount(64, INT32_MAX), 536870897);
}

class ExportTest : public EvalTest {
 protected:
  // Loads the file through "Öffnen" and lets the chart refresh once.
  W& LoadFile(const std::string& name) {
    W& w = W::Get();
    Load(w, name);
    EXPECT_TRUE(w.FileMod) << (MessageBoxes().empty() ? "" : MessageBoxes().back());
    Advance(500);
    return w;
  }
  // Presses "Text" and answers the save dialog.
  void PressText(W& w, std::optional<std::string> answer) {
    AnswerNextSaveDialog(std::move(answer));
    Click(w.PbText);
  }
  bool Running(const W& w) const { return w.TextExport && w.TextExport->IsRunning(); }
  // Runs the export to its end.
  void Finish(W& w) {
    for (int i = 0; i < 100000 && Running(w); ++i) Pump();
    EXPECT_FALSE(Running(w));
  }
  int SaveDialogs() const {
    int n = 0;
    for (const auto& r : DialogRequests())
      if (r.kind == "save") {
        EXPECT_EQ(r.fileType, "text/plain");  // the registered type, so the filter holds
        EXPECT_EQ(r.suggestedName, "Messung_.txt");
        ++n;
      }
    return n;
  }
};

// The text stream writes in large pieces; with a small buffer a test sees the
// text reach the file while the export still runs.
struct SmallTextBuffer {
  SmallTextBuffer() { fw::detail::SetTextOutputBufferSize(64); }
  ~SmallTextBuffer() { fw::detail::SetTextOutputBufferSize(0); }
  SmallTextBuffer(const SmallTextBuffer&) = delete;
  SmallTextBuffer& operator=(const SmallTextBuffer&) = delete;
};

// Series of n values that tell series and index apart.
std::vector<float> Values(int series, int n) {
  std::vector<float> v;
  for (int k = 0; k < n; ++k) v.push_back(static_cast<float>(series * 1000 + k) + 0.25f);
  return v;
}

TEST_F(ExportTest, WritesEverySeriesAndReplacesAnExistingFile) {
  const ExportTable series = {{1.5f, -2.25f, 0}, {1, 2, 3, 4, 5}};
  WriteMessfile(PathIn("zwei.vek"), RunHeader(), series);
  WriteFile("Messung_.txt", std::string(300, 'x'));
  W& w = LoadFile("zwei.vek");
  const int64_t position = w.Messtream->Position();

  PressText(w, "Messung_.txt");
  EXPECT_EQ(w.EditField1->Text(), "Text Konvertierung läuft.");
  EXPECT_FALSE(Reachable(w.PbText));  // while it runs
  Finish(w);
  EXPECT_TRUE(Reachable(w.PbText));

  EXPECT_EQ(ReadFile("Messung_.txt"), "1.5;1;\r\n-2.25;2;\r\n0;3;\r\n0;4;\r\n0;5;\r\n");
  EXPECT_EQ(w.EditField1->Text(), "Text Konvertierung beendet.");
  EXPECT_EQ(SaveDialogs(), 1);
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_FALSE(w.fileStream);
  EXPECT_TRUE(OpenFilesOf(Dir(), "Messung_.txt").empty());
  EXPECT_EQ(w.Messtream->Position(), position);
  EXPECT_EQ(Count(Log(), "Text"), 0);  // no log line
}

TEST_F(ExportTest, ExportsAConvertedDump) {
  WriteFile("dump.txt",
            "DUX2\r\n12.03.24\r\n10:15:00\r\nNEU\r\n1.5 nT\r\n2.5 nT\r\nADD\r\n3 nT\r\n4 nT\r\n5 nT\r\n"
            "ENDE\r\n12.03.24\r\n11:00:00\r\n");
  W& w = LoadFile("dump.txt");
  PressText(w, "dump_text.txt");
  Finish(w);
  EXPECT_EQ(ReadFile("dump_text.txt"), "1.5;3;\r\n2.5;4;\r\n0;5;\r\n");
}

TEST_F(ExportTest, FilesWithoutValuesGiveAnEmptyFile) {
  WriteMessfile(PathIn("leer.vek"), RunHeader(), {{}});
  WriteUnfinished(PathIn("offen.vek"), {});
  for (const char* name : {"leer.vek", "offen.vek"}) {
    SCOPED_TRACE(name);
    W& w = LoadFile(name);
    PressText(w, "leer.txt");
    Finish(w);
    EXPECT_TRUE(fw::FolderItem(PathIn("leer.txt")).Exists());
    EXPECT_EQ(ReadFile("leer.txt"), "");
    EXPECT_EQ(w.EditField1->Text(), "Text Konvertierung beendet.");
    Click(w.PuBeenden);
  }
  EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(ExportTest, CancelCreatesNothing) {
  WriteMessfile(PathIn("a.vek"), RunHeader(), {{1, 2}});
  W& w = LoadFile("a.vek");
  PressText(w, std::nullopt);
  Finish(w);
  EXPECT_EQ(w.EditField1->Text(), "Text Konvertierung abgebrochen.");
  EXPECT_TRUE(Reachable(w.PbText));
  EXPECT_FALSE(fw::FolderItem(PathIn("Messung_.txt")).Exists());
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_EQ(SaveDialogs(), 1);
}

// Refused before anything opens it: a target that cannot be made, one that
// is no plain file (a pipe whose reader never reads would hold the window, a
// device swallow the table), and the loaded measurement file under any of
// its names, which the export would destroy before it read a value.
TEST_F(ExportTest, AFileThatCannotBeCreatedOrMustNotBeWrittenSaysSo) {
  WriteMessfile(PathIn("a.vek"), RunHeader(), {{1, 2}});
  ASSERT_EQ(::mkdir(PathIn("nurlesen").c_str(), 0555), 0);
  ASSERT_EQ(::symlink(PathIn("a.vek").c_str(), PathIn("link.vek").c_str()), 0);
  ASSERT_EQ(::link(PathIn("a.vek").c_str(), PathIn("hart.vek").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", PathIn("null.txt").c_str()), 0);
  ReadingPipe pipe(PathIn("pipe.txt"));
  ASSERT_TRUE(pipe.Ready());
  std::vector<std::string> targets = {"kein/Ordner/x.txt", "/sys/vekplot_export.txt", "a.vek/x.txt", "a.vek",
                                      "link.vek", "hart.vek", "null.txt", "pipe.txt"};
  if (::geteuid() != 0) targets.push_back("nurlesen/x.txt");  // root writes anyway
  const std::string measurement = ReadFile("a.vek");
  W& w = LoadFile("a.vek");
  int said = 0;
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    ClearMessageBoxes();
    PressText(w, target);
    Finish(w);
    EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Die Textdatei konnte nicht erstellt werden."});
    EXPECT_EQ(w.EditField1->Text(), "Die Textdatei konnte nicht erstellt werden.");
    EXPECT_EQ(Count(Log(), "Die Textdatei konnte nicht erstellt werden."), ++said);  // and the log, each time
    EXPECT_FALSE(w.fileStream);
    EXPECT_TRUE(Reachable(w.PbText));
    EXPECT_EQ(ReadFile("a.vek"), measurement);
  }
  EXPECT_TRUE(PendingFilesIn(Dir()).empty());
  EXPECT_TRUE(pipe.StillAPipe());
  EXPECT_FALSE(pipe.Received());
  pipe.CloseReader();
  // The file still shows and exports; once closed, its name is a target
  // like any other.
  Advance(500);
  EXPECT_EQ(w.StMesswert->Text(), "2");
  PressText(w, "a.txt");
  Finish(w);
  EXPECT_EQ(ReadFile("a.txt"), "1;\r\n2;\r\n");
  Click(w.PuBeenden);
  WriteMessfile(PathIn("b.vek"), RunHeader(), {{3}});
  LoadFile("b.vek");
  PressText(w, "a.vek");
  Finish(w);
  EXPECT_EQ(ReadFile("a.vek"), "3;\r\n");
  EXPECT_EQ(ReadFile("hart.vek"), measurement);  // the other name of the old file: a file of its own now
}

// The chart refreshes every 500 ms while the export reads and writes: both
// see their own values, and a second press meanwhile starts nothing.
TEST_F(ExportTest, RunsBesideTheChartRefresh) {
  const ExportTable series = {Values(1, 300), Values(2, 200), Values(3, 250)};
  WriteMessfile(PathIn("drei.vek"), RunHeader(), series);
  Module1::Messbuff_def = 40;
  W& w = LoadFile("drei.vek");
  Drag(w.PosInMess, 500);
  Advance(500);
  const int32_t f = w.Akt_StartWert_Pos;
  ASSERT_GT(f, 0);
  const int64_t position = w.Messtream->Position();

  const auto pageIsRight = [&] {
    const auto& t = Module1::Messreihen;
    if (t.RowUBound() < 2 || w.Akt_StartWert_Pos != f) return false;
    for (int32_t i = 0; i < 3; ++i)
      for (int32_t b = 0; b <= t.ColUBound(); ++b) {
        const size_t k = static_cast<size_t>(f + b);
        if (t(i, b) != (k < series[i].size() ? series[i][k] : 0.0f)) return false;
      }
    return true;
  };
  ASSERT_TRUE(pageIsRight());

  PressText(w, "drei.txt");
  int refreshesDuring = 0;
  for (int step = 0; step < 20000 && Running(w); ++step) {
    Advance(25);
    if (step % 20 == 19) ++refreshesDuring;
    ASSERT_TRUE(pageIsRight()) << "step " << step;
    if (step == 50) {
      EXPECT_FALSE(Reachable(w.PbText));
      w.PbText_Action();  // ignored while the export runs: no second dialog
    }
  }
  EXPECT_FALSE(Running(w));
  EXPECT_GE(refreshesDuring, 3);

  EXPECT_EQ(ReadFile("drei.txt"), ExportText(series));
  EXPECT_EQ(SaveDialogs(), 1);
  EXPECT_EQ(w.Messtream->Position(), position);
  Advance(500);
  EXPECT_TRUE(pageIsRight());
  EXPECT_EQ(w.EditField1->Text(), "Text Konvertierung beendet.");
  EXPECT_TRUE(Reachable(w.PbText));
}

// As in production, the export works in time slices of a few milliseconds
// and hands the turn back between them: each turn here lets 200 ms of the
// window's time pass, and the chart refresh (every 500 ms) keeps its cycle
// beside the export, which still writes exactly its text.
TEST_F(ExportTest, TheChartKeepsItsRefreshCycleWhileALongExportRunsInTimeSlices) {
  const ExportTable series = {Values(1, 1200000), Values(2, 1200000)};
  WriteMessfile(PathIn("gross.vek"), RunHeader(), series);
  W& w = LoadFile("gross.vek");
  int refreshes = 0;
  const std::function<void()> refresh = w.Timer1->Action;
  w.Timer1->Action = [&] {
    ++refreshes;
    refresh();
  };
  PressText(w, "gross.txt");  // the thread has started and asked for its file
  ASSERT_TRUE(Running(w));
  fw::detail::SetDeterministicThreads(false);
  int turns = 0;
  while (Running(w) && turns < 100000) {
    fw::detail::AdvanceVirtualTime(200, nullptr);  // timers only
    fw::detail::RunPendingThreads();  // one slice of the export
    ++turns;
  }
  fw::detail::SetDeterministicThreads(std::nullopt);
  EXPECT_FALSE(Running(w));
  EXPECT_GE(refreshes, 2);  // the export took several slices, not one
  EXPECT_EQ(refreshes, turns * 200 / 500);  // none was held up
  EXPECT_EQ(ReadFile("gross.txt"), ExportText(series));
  EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(ExportTest, ClosingTheFileWhileReadingAbandonsTheExport) {
  // The first series is read before the close, the second would be after it.
  WriteMessfile(PathIn("lang.vek"), RunHeader(), {Values(1, 100), Values(2, 100)});
  W& w = LoadFile("lang.vek");
  PressText(w, "lang.txt");
  Pump();
  ASSERT_TRUE(Running(w));
  ASSERT_EQ(PendingFilesOf(Dir(), "lang.txt").size(), 1u);
  Click(w.PuBeenden);
  Finish(w);

  EXPECT_EQ(MessageBoxes(),
            std::vector<std::string>{"Text Konvertierung abgebrochen: das Messfile wurde geschlossen."});
  EXPECT_FALSE(fw::FolderItem(PathIn("lang.txt")).Exists());
  EXPECT_TRUE(PendingFilesIn(Dir()).empty());
  EXPECT_EQ(w.EditField1->Text(), "Text Konvertierung abgebrochen: das Messfile wurde geschlossen.");
  EXPECT_EQ(Count(Log(), "Text Konvertierung abgebrochen: das Messfile wurde geschlossen."), 1);
  EXPECT_FALSE(w.fileStream);
  EXPECT_FALSE(Reachable(w.PbText));  // no file loaded
}

// An older table of another user's is replaced with its owner, group and
// mode, so its owner can still read it.
TEST_F(ExportTest, AnotherUsersOlderTableKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file another user's";
  const OtherUser nobody = OtherUser::Nobody();
  WriteMessfile(PathIn("a.vek"), RunHeader(), {{1, 2}});
  WriteFile("fremd.txt", "an older table;\r\n");
  ASSERT_EQ(::chown(PathIn("fremd.txt").c_str(), nobody.uid, nobody.gid), 0);
  ASSERT_EQ(::chmod(PathIn("fremd.txt").c_str(), 0640), 0);
  W& w = LoadFile("a.vek");
  PressText(w, "fremd.txt");
  Finish(w);
  EXPECT_EQ(ReadFile("fremd.txt"), ExportText({{1, 2}}));
  struct stat st{};
  ASSERT_EQ(::stat(PathIn("fremd.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, nobody.uid);
  EXPECT_EQ(st.st_gid, nobody.gid);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_TRUE(MessageBoxes().empty());
}

// In a shared folder whose sticky bit keeps each file to its owner (as the
// system's folder for temporary files), a user may not replace another
// user's table, however writable the table is: refused before the export
// writes anything, as a file that cannot be created, not after the whole
// table as a failed write.
TEST_F(ExportTest, AnotherUsersTableInASharedFolderIsRefusedBeforeWriting) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  WriteMessfile(PathIn("a.vek"), RunHeader(), {Values(1, 500)});
  const std::string shared = PathIn("geteilt");
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  WriteFile("geteilt/fremd.txt", "root's table;\r\n");
  ASSERT_EQ(::chmod(PathIn("geteilt/fremd.txt").c_str(), 0666), 0);
  W& w = LoadFile("a.vek");
  // The user may reach the test's folder and keep its log.
  ASSERT_EQ(::chmod(Dir().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(PathIn("terminal.log").c_str(), 0666), 0);
  {
    const AsUser user(OtherUser::Nobody());
    ASSERT_TRUE(user.Acting());
    PressText(w, "geteilt/fremd.txt");
    Finish(w);
  }
  const std::string refused = "Die Textdatei konnte nicht erstellt werden.";
  EXPECT_EQ(MessageBoxes(), std::vector<std::string>{refused});
  EXPECT_EQ(w.EditField1->Text(), refused);
  EXPECT_EQ(Count(Log(), refused), 1);
  EXPECT_EQ(ReadFile("geteilt/fremd.txt"), "root's table;\r\n");
  EXPECT_TRUE(PendingFilesIn(shared).empty());
}

// The text the export has written so far: it lies in a file of its own
// beside the chosen one until the table is complete.
std::string WrittenSoFar(const std::string& folder, const std::string& name) {
  const std::vector<std::string> pending = PendingFilesOf(folder, name);
  std::string text;
  if (pending.size() == 1) fw::ReadWholeFile(fw::FolderItem(pending[0]), text);
  return text;
}

TEST_F(ExportTest, ClosingTheFileWhileWritingFinishesTheText) {
  const ExportTable series = {Values(1, 400)};
  WriteMessfile(PathIn("lang.vek"), RunHeader(), series);
  W& w = LoadFile("lang.vek");
  const SmallTextBuffer small;
  PressText(w, "lang.txt");
  for (int i = 0; i < 100000 && WrittenSoFar(Dir(), "lang.txt").empty(); ++i) Pump();
  ASSERT_TRUE(Running(w));
  EXPECT_FALSE(fw::FolderItem(PathIn("lang.txt")).Exists());  // not before it is complete
  Click(w.PuBeenden);  // all values are read by now
  // A file loaded meanwhile keeps "Text" until the running export ends.
  WriteMessfile(PathIn("kurz.vek"), RunHeader(), {{1, 2}});
  Load(w, "kurz.vek");
  ASSERT_TRUE(w.FileMod);
  ASSERT_TRUE(Running(w));
  EXPECT_FALSE(Reachable(w.PbText));
  Finish(w);
  EXPECT_TRUE(Reachable(w.PbText));
  EXPECT_EQ(ReadFile("lang.txt"), ExportText(series));
  EXPECT_TRUE(PendingFilesIn(Dir()).empty());
  EXPECT_EQ(w.EditField1->Text(), "Text Konvertierung beendet.");
  EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(ExportTest, ClosingTheWindowEndsTheExportAndKeepsTheOlderFile) {
  const ExportTable series = {Values(1, 600), Values(2, 600)};
  WriteMessfile(PathIn("lang.vek"), RunHeader(), series);
  WriteFile("lang.txt", "an older table;\r\n");
  W& w = LoadFile("lang.vek");
  const SmallTextBuffer small;
  PressText(w, "lang.txt");
  for (int i = 0; i < 100000 && WrittenSoFar(Dir(), "lang.txt").size() < 200; ++i) Pump();
  ASSERT_TRUE(Running(w));
  const std::vector<std::string> pending = PendingFilesOf(Dir(), "lang.txt");
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(OpenFilesOf(Dir(), "lang.txt").size(), 1u);  // its temporary file
  EXPECT_EQ(Count(Log(), "Text Konvertierung abgebrochen."), 0);

  CloseBox(w);
  EXPECT_TRUE(OpenFilesOf(Dir(), "lang.txt").empty());
  for (int i = 0; i < 10; ++i) Pump();

  EXPECT_EQ(fw::OpenInstance<W>(), nullptr);  // no new window
  EXPECT_EQ(ReadFile("lang.txt"), "an older table;\r\n");  // no cut-off table in its place
  EXPECT_TRUE(PendingFilesIn(Dir()).empty());
  EXPECT_EQ(Count(Log(), "Text Konvertierung abgebrochen."), 1);
  EXPECT_TRUE(MessageBoxes().empty());
}

// Closed while the box of a failed write is up: the text file is closed
// with the window, not only once the closed window is destroyed, and its
// temporary file goes.
TEST_F(ExportTest, ClosingTheWindowAtTheWriteFailureBoxClosesTheTextFile) {
  WriteMessfile(PathIn("lang.vek"), RunHeader(), {Values(1, 500)});
  WriteFile("voll.txt", "an older table;\r\n");
  W& w = LoadFile("lang.vek");
  const SmallTextBuffer small;  // the write fails while the text file is open
  {
    const FileSizeLimit limit(1100);
    const BeforeNextDialog close(BeforeNextDialog::Kind::Message, [&w] { w.Close(); });
    PressText(w, "voll.txt");
    // Not Pump: the closed window stays, as the thread sees it, until asked.
    for (int i = 0; i < 100000 && Running(w); ++i) Advance(1);
  }
  ASSERT_FALSE(Running(w));
  EXPECT_EQ(fw::OpenInstance<W>(), nullptr);
  EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Fehler beim Schreiben der Textdatei."});
  EXPECT_FALSE(w.fileStream);
  EXPECT_TRUE(OpenFilesOf(Dir(), "voll.txt").empty());
  Pump();
  EXPECT_EQ(ReadFile("voll.txt"), "an older table;\r\n");
  EXPECT_TRUE(PendingFilesIn(Dir()).empty());
  EXPECT_EQ(Count(Log(), "Text Konvertierung abgebrochen."), 1);
}

// A full disk: the table is not in place, a table of the name from before
// stays whole, and no cut table (whose last cell would read as a value) is
// left anywhere.
TEST_F(ExportTest, AFullDiskStopsTheExportWithAMessageAndKeepsTheOlderFile) {
  WriteMessfile(PathIn("lang.vek"), RunHeader(), {Values(1, 500)});
  const std::string older = "an older table;\r\n";
  WriteFile("voll.txt", older);
  W& w = LoadFile("lang.vek");
  const int64_t logSize = static_cast<int64_t>(Log().size());
  {
    const FileSizeLimit limit(static_cast<rlim_t>(std::max<int64_t>(logSize, 1000) + 100));
    PressText(w, "voll.txt");
    Finish(w);
  }
  EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Fehler beim Schreiben der Textdatei."});
  EXPECT_EQ(w.EditField1->Text(), "Fehler beim Schreiben der Textdatei.");
  EXPECT_EQ(Count(Log(), "Fehler beim Schreiben der Textdatei."), 1);
  EXPECT_FALSE(w.fileStream);
  EXPECT_EQ(ReadFile("voll.txt"), older);
  EXPECT_TRUE(PendingFilesIn(Dir()).empty());
  // Room again: the same export succeeds.
  ClearMessageBoxes();
  PressText(w, "voll.txt");
  Finish(w);
  EXPECT_EQ(ReadFile("voll.txt"), ExportText({Values(1, 500)}));
  EXPECT_TRUE(MessageBoxes().empty());
}

}  // namespace
