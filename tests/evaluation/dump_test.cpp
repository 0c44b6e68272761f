// The meter's text dump: the parser as a table, the output name, the
// measurement file the conversion writes (byte for byte and through the
// checked reader), and the conversion's failures.
#include <sys/stat.h>

#include <limits>

#include "evaluation/DumpConversion.h"
#include "eval_support.h"
#include "tests/acquisition/erfassen_support.h"  // F32
#include "tests/support/file_size_limit.h"
#include "tests/support/output_targets.h"

namespace {

using evaluation::DumpContent;
using evaluation::ListLines;
using evaluation::ParseDump;

// Eight characters wide with its trailing blanks, as wide as a stamp such as "12.03.24" or
// "10:15:00". The blanks are part of the expected text.
constexpr const char* kKein = "Kein    ";

// One row of the table. The stamps come last and have defaults, so a row may end after its unit;
// it then expects the usual start and no stop. Rows are filled by position, and the neighbouring
// strings share one type, so a swapped date and time would still compile.
struct ParseCase {
  const char* name;
  std::vector<std::string> lines;  // after the marker line
  std::vector<float> values;
  // Indices into the values, not byte offsets. The first mark is 0 once there is a value; an ADD
  // adds the index of the last value before it. In the first row ADD follows 1.5 and 2.5, so the
  // marks are 0 and 1.
  std::vector<int64_t> marks;
  std::string unit;
  std::string startDatum = "12.03.24", startMessung = "10:15:00";
  std::string stopDatum = kKein, stopMessung = kKein;
};

// The default limit lies far above the number of values in the table's rows, so those cases run
// without reaching it.
DumpContent Parse(const ParseCase& c, int64_t maxValues = 1000) {
  ListLines lines(c.lines);
  return ParseDump(lines, maxValues);
}

TEST(DumpParse, Table) {
  const std::vector<ParseCase> cases = {
      {"two series split by ADD, stop stamp after ENDE",
       {"12.03.24", "10:15:00", "NEU", "1.5 nT", "2.5 nT", "ADD", "3 nT", "-4.25 nT", "5 nT", "ENDE", "12.03.24",
        "11:00:00"},
       {1.5f, 2.5f, 3, -4.25f, 5},
       {0, 1},
       "nT",
       "12.03.24",
       "10:15:00",
       "12.03.24",
       "11:00:00"},
      {"unit µT: lines in nT are no values",
       {"12.03.24", "10:15:00", "ADD", "1 µT", "2 nT", "3 µT", "ENDE", "12-03-24", "11:00:00"},
       {1, 3},
       {0},
       "µT",
       "12.03.24",
       "10:15:00",
       "12-03-24",
       "11:00:00"},
      {"unit nT: lines in µT are no values",
       {"12.03.24", "10:15:00", "NEU", "1 nT", "2 µT", "3 nT"},
       {1, 3},
       {0},
       "nT"},
      {"missing start stamps and no ENDE",
       {"heute", "jetzt", "NEU", "7 nT", "8 nT"},
       {7, 8},
       {0},
       "nT",
       kKein,
       kKein},
      {"stamp lines are kept whole and untrimmed",
       {" 12.03.24 ", "um 10:15", "NEU", "1 nT"},
       {1},
       {0},
       "nT",
       " 12.03.24 ",
       "um 10:15"},
      {"two ADD lines in a row mark the same value twice",
       {"12.03.24", "10:15:00", "NEU", "1 nT", "2 nT", "ADD", "ADD", "3 nT"},
       {1, 2, 3},
       {0, 1, 1},
       "nT"},
      {"two blanks after the unit: a value only inside a pass (trimmed)",
       {"12.03.24", "10:15:00", "NEU", "1 nT  ", "2 nT  ", "3 nT  ", "4 nT  "},
       {3, 4},
       {0},
       "nT"},
      {"ENDE right after the first value line is a value line's neighbour only",
       {"12.03.24", "10:15:00", "NEU", "1 nT", "ENDE", "2 nT", "3 nT", "ENDE", "13.03.24", "09:00:00"},
       {1, 2, 3},
       {0},
       "nT",
       "12.03.24",
       "10:15:00",
       "13.03.24",
       "09:00:00"},
      {"lines after ENDE are values again; a later ENDE sets the stop anew, right after a stop time it does not count",
       {"12.03.24", "10:15:00", "NEU", "1 nT", "2 nT", "ENDE", "12.03.24", "10:30:00", "ENDE", "3 nT", "ADD", "4 nT",
        "ENDE", "12.03.24", "10:45:00", "5 nT"},
       {1, 2, 3, 4, 5},
       {0, 2},
       "nT",
       "12.03.24",
       "10:15:00",
       "12.03.24",
       "10:45:00"},
      {"stop lines that are no stamps keep the earlier stop",
       {"12.03.24", "10:15:00", "NEU", "1 nT", "2 nT", "ENDE", "12.03.24", "10:30:00", "3 nT", "ENDE", "x", "y"},
       {1, 2, 3},
       {0},
       "nT",
       "12.03.24",
       "10:15:00",
       "12.03.24",
       "10:30:00"},
      {"the last line of the dump is a value too",
       {"12.03.24", "10:15:00", "NEU", "1 nT", "2 nT", "3 nT"},
       {1, 2, 3},
       {0},
       "nT"},
      {"ENDE is matched with its letter case",
       {"12.03.24", "10:15:00", "NEU", "1 nT", "ende", "2 nT"},
       {1, 2},
       {0},
       "nT"},
      {"without a series marker the first value line names the unit",
       {"12.03.24", "10:15:00", "1 nT", "2 nT", "3 µT"},
       {1, 2},
       {0},
       "nT"},
      {"a blank first value line: the next non-empty one names the unit",
       {"12.03.24", "10:15:00", "NEU", "  ", "1 µT", "2 nT", "3 µT"},
       {1, 3},
       {0},
       "µT"},
      {"a blank first line without a series marker: the next non-empty one names the unit",
       {"12.03.24", "10:15:00", "", "", "1 nT", "2 µT", "ADD", "3 nT"},
       {1, 3},
       {0, 0},
       "nT"},
      {"no unit anywhere: µT",
       {"12.03.24", "10:15:00", "NEU", ""},
       {},
       {},
       "µT"},
      {"a first value line that is no number: the series starts at the first value; ADD before it marks nothing",
       {"12.03.24", "10:15:00", "NEU", "--- nT", "ADD", "1 nT", "2 nT", "ADD", "3 nT"},
       {1, 2, 3},
       {0, 1},
       "nT"},
      {"garbage lines are skipped",
       {"12.03.24", "10:15:00", "NEU", "1 nT", "x", "", "nT", "\xff\xfe nT", "abc nT", "\x01\x02",
        "2,5 nT", "ADD ADD"},
       {1, 2.5f},
       {0, 1},
       "nT"},
      {"nothing after the marker line",
       {},
       {},
       {},
       "µT",
       kKein,
       kKein},
      {"stamps only, no value and no ADD",
       {"12.03.24", "10:15:00", "NEU", "", "ENDE", "12.03.24", "11:00:00"},
       {},
       {},
       "µT"},
  };
  // The trace puts the row's name into a failure message, since the checks below are the same
  // lines for every row.
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DumpContent d = Parse(c);
    EXPECT_EQ(d.Values, c.values);
    EXPECT_EQ(d.Marks, c.marks);
    EXPECT_EQ(d.Unit, c.unit);
    EXPECT_EQ(d.StartDate, c.startDatum);
    EXPECT_EQ(d.StartTime, c.startMessung);
    EXPECT_EQ(d.StopDate, c.stopDatum);
    EXPECT_EQ(d.StopTime, c.stopMessung);
    EXPECT_FALSE(d.TooManyValues);
  }
}

// Val of the value text as a float, as the File Former stores its values:
// beyond the float range that is an infinity.
TEST(DumpParse, ANumberBeyondTheFloatRangeIsStoredAsAnInfinity) {
  ListLines lines({"12.03.24", "10:15:00", "NEU", "1e300 nT", "-1e300 nT", "3.4e38 nT", "1e999 nT", "1e-300 nT"});
  const DumpContent d = ParseDump(lines, 10);
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(d.Values, (std::vector<float>{inf, -inf, 3.4e38f, inf, 0.0f}));
  EXPECT_EQ(d.Marks, std::vector<int64_t>{0});
}

TEST(DumpParse, StopsAtTheValueLimit) {
  // Five value lines against a limit of three: the flag reports the excess, and the values stop at
  // the limit instead of growing past it.
  ListLines lines({"12.03.24", "10:15:00", "NEU", "1 nT", "2 nT", "3 nT", "4 nT", "5 nT"});
  const DumpContent d = ParseDump(lines, 3);
  EXPECT_TRUE(d.TooManyValues);
  EXPECT_EQ(d.Values.size(), 3u);
}

TEST(DumpParse, YieldsInEveryPass) {
  // The callback only counts. The check is a lower bound, so a parser that yields more often still
  // passes, while one that yields just once or twice for the whole dump fails.
  ListLines lines({"12.03.24", "10:15:00", "NEU", "1 nT", "2 nT", "3 nT", "4 nT"});
  int yields = 0;
  ParseDump(lines, 10, [&] { ++yields; });
  EXPECT_GE(yields, 3);
}

TEST(DumpOutputPath, Table) {
  // The rule is to drop the last three characters and append "vek", whether or not they are an
  // extension: "messung" loses "ung" and becomes "messvek". Exactly three characters are enough,
  // as "abc" shows. An empty result means there is no usable name.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/d/dump.txt", "/d/dump.vek"},
      {"/d/messung", "/d/messvek"},  // seven letters keep four
      {"/d/x.TXT", "/d/x.vek"},
      {"/d/abc", "/d/vek"},
      {"/d/dä.txt", "/d/dä.vek"},  // characters, not bytes
      {"/d/dump.vek", ""},          // would be the dump itself
      {"/d/messvek", ""},
      {"/d/ab", ""},  // would reach into the folder's name
      {"/d/", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(evaluation::DumpOutputPath(in), out) << in;
}

// --- the conversion on the window

// What the conversion writes: data end, header block (the filler behind the
// text stays), the values, N and the entries.
std::string Expected(const std::string& header, const std::vector<float>& values, const std::vector<float>& entries) {
  // The data end is the offset just behind the last value: the value area starts at 64 and each
  // value takes 4 bytes, so five values give 84.
  std::string s = F32(static_cast<float>(64 + 4 * values.size()));
  s += static_cast<char>(header.size());
  s += header;
  // Four bytes of data end, one length byte and 59 of text make the 64 bytes before the values.
  // The filler is the character '0', not a zero byte. A header above 59 bytes would make this
  // unsigned difference wrap; the usual one has 58 bytes with nT and exactly 59 with µT, whose
  // first letter takes two bytes in UTF-8.
  s += std::string(59 - header.size(), '0');
  for (float v : values) s += F32(v);
  // The number of entries is stored as a float like the values, and the entries behind it are byte
  // offsets in the file.
  s += F32(static_cast<float>(entries.size()));
  for (float e : entries) s += F32(e);
  return s;
}

// The blank first line and the indented marker make the probe loop in Convert do real work, and
// the lines end in CR LF.
const std::string kDump =
    "\r\n  DUX2 Speicher\r\n12.03.24\r\n10:15:00\r\nNEU\r\n1.5 nT\r\n2.5 nT\r\nADD\r\n3 nT\r\n4 nT\r\n5 nT\r\n"
    "ENDE\r\n12.03.24\r\n11:00:00\r\n";

class DumpConversionTest : public EvalTest {
 protected:
  // The text probe as the load leaves it: just after the marker line.
  bool Convert(const std::string& name, const std::string& text) {
    WriteFile(name, text);
    const fw::FolderItem dump(PathIn(name));
    probe_ = dump.OpenAsTextFile();
    // The condition does the reading, so the body is empty. The loop ends once a non-blank line
    // has been consumed, which leaves the stream on the line behind the marker; the end-of-file
    // test stops it on a text of blanks.
    while (!probe_->EndOfFile() && fw::Trim(probe_->ReadLine()).empty()) {
    }
    return ZEM2_Auswerten::Get().ConvertDump(*probe_, dump);
  }
  // A member, so the stream stays alive after Convert returns, until the next Convert replaces it
  // or the test ends.
  std::unique_ptr<fw::TextInputStream> probe_;
};

TEST_F(DumpConversionTest, WritesTheMeasurementFileBesideTheDump) {
  // The new file has 64 + 20 + 4 + 8 = 96 bytes, so any rest of these 500 would show in the
  // comparison below.
  WriteFile("dump.vek", std::string(500, 'x'));  // replaced, not overwritten in part
  // A stale value that the conversion has to replace with the dump's start date.
  Module1::Start_Datum = "alt";
  ASSERT_TRUE(Convert("dump.txt", kDump));

  const std::string header = "Start:12.03.24(10:15:00; Stop:12.03.24)11:00:00;Einheit:nT";
  // The marks 0 and 1 become offsets as 64 + 4 * mark, hence 64 and 68.
  EXPECT_EQ(ReadFile("dump.vek"), Expected(header, {1.5f, 2.5f, 3, 4, 5}, {64, 68}));
  EXPECT_EQ(ReadFile("dump.txt"), kDump);
  EXPECT_TRUE(MessageBoxes().empty());

  auto& w = ZEM2_Auswerten::Get();
  ASSERT_TRUE(w.Messtream && w.Messtream->IsOpen());
  const acquisition::MessfileContent c = acquisition::ReadMessfile(*w.Messtream);
  ASSERT_TRUE(c.Ok()) << c.Message();
  EXPECT_EQ(c.DataEnd, 84);
  EXPECT_EQ(c.Header, header);
  // Each series is its first offset, last offset and value count. The second starts one value
  // behind entry 68, at 72, and ends at 84 - 4 = 80.
  const std::vector<acquisition::MessSeries> series = {{64, 68, 2}, {72, 80, 3}};
  EXPECT_EQ(c.Series, series);
  // Read-only: a write does not reach the file.
  w.Messtream->SetPosition(64);
  w.Messtream->WriteSingle(99.0f);
  // Without the flush, a write still waiting in a buffer would leave the file unchanged and the
  // next check would prove nothing.
  w.Messtream->Flush();
  EXPECT_EQ(ReadFile("dump.vek").substr(64, 4), F32(1.5f));

  EXPECT_EQ(Module1::Start_Datum, "12.03.24");
  EXPECT_EQ(Module1::Start_Messung, "10:15:00");
  EXPECT_EQ(Module1::Stop_Datum, "12.03.24");
  EXPECT_EQ(Module1::Stop_Messung, "11:00:00");
  EXPECT_EQ(Module1::Mess_Einheit, "nT");
  EXPECT_EQ(Module1::F_Kopf, header);
  EXPECT_EQ(Module1::MessreihenPos.Items(), (std::vector<int32_t>{64, 68, 0}));  // with its spare element
}

TEST_F(DumpConversionTest, EdgeFiles) {
  struct Case {
    const char* name;
    std::string dump;
    std::string header;
    std::vector<float> values, entries;
  };
  // Entries exist only where there are values. With a single value and a closing ADD both entries
  // are 64, because the last value of the first series is also its first. The parser keeps stamp
  // lines whole; the cut to eight characters appears only in the header, where "Datum 12.03.2024
  // Montag" becomes "Datum 12".
  const std::vector<Case> cases = {
      {"no ENDE: the last value stays, stop Kein",
       "DUX2\n12.03.24\n10:15:00\nNEU\n1 µT\n2 µT\n",
       "Start:12.03.24(10:15:00; Stop:Kein    )Kein    ;Einheit:µT",
       {1, 2},
       {64}},
      {"no values and no ADD: E 64, N 0", "DUX2\n12.03.24\n10:15:00\nNEU\n\nx\nENDE\n12.03.24\n11:00:00\n",
       "Start:12.03.24(10:15:00; Stop:12.03.24)11:00:00;Einheit:µT", {}, {}},
      {"only the marker line", "DUX2", "Start:Kein    (Kein    ; Stop:Kein    )Kein    ;Einheit:µT", {}, {}},
      {"ADD after the last value: an empty last series",
       "DUX2\n12.03.24\n10:15:00\nNEU\n1 nT\nADD\n",
       "Start:12.03.24(10:15:00; Stop:Kein    )Kein    ;Einheit:nT",
       {1},
       {64, 64}},
      {"long stamp lines: eight characters each, the unit stays in the header",
       "DUX2\nDatum 12.03.2024 Montag\nZeit 10:15:00 Uhr\nNEU\n1 nT\n2 nT\nENDE\n12.03.2024 Montag\n11:00:00 Uhr MEZ\n",
       "Start:Datum 12(Zeit 10:; Stop:12.03.20)11:00:00;Einheit:nT",
       {1, 2},
       {64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Convert("d.txt", c.dump));
    EXPECT_EQ(ReadFile("d.vek"), Expected(c.header, c.values, c.entries));
    auto& w = ZEM2_Auswerten::Get();
    EXPECT_TRUE(acquisition::ReadMessfile(*w.Messtream).Ok());
    // Dropped so that the stream read in the next round can only come from that round's
    // conversion.
    w.Messtream.reset();
  }
  EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(DumpConversionTest, RefusesWhatItCannotWrite) {
  // The dump's own name ends in "vek": nothing is written, the dump stays.
  const std::string dump = "DUX2\n12.03.24\n10:15:00\nNEU\n1 nT\n";
  EXPECT_FALSE(Convert("messvek", dump));
  EXPECT_EQ(ReadFile("messvek"), dump);
  // The output name is taken by a folder: the file cannot be created.
  ASSERT_EQ(::mkdir(PathIn("ordner.vek").c_str(), 0755), 0);
  EXPECT_FALSE(Convert("ordner.txt", dump));
  // A name too short to lose three characters inside its folder.
  EXPECT_FALSE(Convert("ab", dump));
  EXPECT_FALSE(fw::FolderItem(Dir() + "vek").Exists());
  // An output that is no plain file: refused before it is opened, left as it is.
  ReadingPipe pipe(PathIn("rohr.vek"));
  ASSERT_TRUE(pipe.Ready());
  EXPECT_FALSE(Convert("rohr.txt", dump));
  EXPECT_TRUE(pipe.StillAPipe());
  EXPECT_FALSE(pipe.Received());
  ASSERT_EQ(::symlink("/dev/zero", PathIn("null.vek").c_str()), 0);
  EXPECT_FALSE(Convert("null.txt", dump));
  EXPECT_TRUE(PendingFilesIn(Dir()).empty());

  EXPECT_EQ(MessageBoxes(), std::vector<std::string>(5, "Fehler beim Erstellen der Bin-Datei."));
  EXPECT_FALSE(ZEM2_Auswerten::Get().Messtream);
  EXPECT_EQ(Module1::F_Kopf, "");
}

TEST_F(DumpConversionTest, AFullDiskLeavesNoHalfFileAndNoChangedGlobals) {
  auto& w = ZEM2_Auswerten::Get();  // opened (and logged) before the limit
  std::string dump = "DUX2\n12.03.24\n10:15:00\nNEU\n";
  for (int i = 0; i < 200; ++i) dump += std::to_string(i) + " nT\n";
  WriteFile("voll.txt", dump);
  Module1::Mess_Einheit = "µT";
  bool converted = true;
  {
    const FileSizeLimit limit(600);
    const fw::FolderItem item(PathIn("voll.txt"));
    auto probe = item.OpenAsTextFile();
    probe->ReadLine();
    converted = w.ConvertDump(*probe, item);
  }
  EXPECT_FALSE(converted);
  EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Fehler beim Schreiben der Bin-Datei."});
  EXPECT_FALSE(fw::FolderItem(PathIn("voll.vek")).Exists());
  EXPECT_FALSE(w.Messtream);
  EXPECT_EQ(Module1::Mess_Einheit, "µT");
  EXPECT_EQ(Module1::F_Kopf, "");
}

// A dump of five passes whose lines fall where the reads of the file end:
// in the pass at each 64 KiB edge one line (its "ADD", its "ENDE", its stop
// date or its stop time) has its CR a few bytes before, at or after the edge.
class EdgeDump {
 public:
  enum Aligned { kAdd, kEnde, kStopDate, kStopTime };

  EdgeDump(int shift, int rotation) {
    Line("DUX2");
    Line("28.02.26");
    Line("09:00:00");
    Line("NEU");
    for (int i = 0; i < 20; ++i) Value(0);
    Ende(0);
    for (int edge = 1; edge <= 4; ++edge) {
      // The CR of the aligned line lands here.
      const size_t cr = static_cast<size_t>(edge) * 65536 + static_cast<size_t>(shift);
      const auto aligned = static_cast<Aligned>((edge + rotation) % 4);
      if (aligned == kAdd) FillTo(cr - 3);
      Add();
      for (int i = 0; i < 20; ++i) Value(0);
      const size_t before = aligned == kEnde ? 4 : aligned == kStopDate ? 6 + 8 : aligned == kStopTime ? 6 + 10 + 8 : 0;
      if (before) FillTo(cr - before);
      Ende(edge);
      EXPECT_EQ(text.substr(cr, 2), "\r\n");
    }
  }

  std::string text;
  std::vector<float> values, entries;
  std::string stopDate, stopTime;

 private:
  void Line(const std::string& line) { text += line + "\r\n"; }
  // Values of three digits, each line padded with leading blanks as it
  // must be to end where the next line begins.
  void Value(size_t blanks) {
    const int v = static_cast<int>(values.size() % 1000);
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", v);
    Line(std::string(blanks, ' ') + digits + " nT");
    if (values.empty()) entries.push_back(64);
    values.push_back(static_cast<float>(v));
  }
  // Value lines (8 to 15 bytes each) up to exactly `end`.
  void FillTo(size_t end) {
    ASSERT_GE(end, text.size() + 8);
    while (end - text.size() >= 16) Value(0);
    Value(end - text.size() - 8);
  }
  void Add() {
    Line("ADD");
    entries.push_back(static_cast<float>(64 + 4 * (values.size() - 1)));
  }
  void Ende(int pass) {
    stopDate = "0" + std::to_string(pass + 1) + ".03.26";
    stopTime = "10:00:0" + std::to_string(pass);
    Line("ENDE");
    Line(stopDate);
    Line(stopTime);
  }
};

// Through the open button: every value of every pass is in the measurement
// file, in its series, and the stop stamps of the last pass are kept,
// wherever the dump's lines meet the edges of the reads.
TEST_F(EvalTest, ADumpConvertsWholeWhereverItsLinesMeetTheReadsEdges) {
  ZEM2_Auswerten& w = ZEM2_Auswerten::Get();
  for (int rotation = 0; rotation < 4; ++rotation) {
    for (int shift = -3; shift <= 3; ++shift) {
      SCOPED_TRACE("rotation " + std::to_string(rotation) + ", CR at " + std::to_string(shift) + " from each edge");
      const EdgeDump dump(shift, rotation);
      ASSERT_FALSE(HasFatalFailure());
      WriteFile("rand.txt", dump.text);
      Load(w, "rand.txt");
      ASSERT_TRUE(w.FileMod);
      EXPECT_TRUE(MessageBoxes().empty());
      const std::string header = "Start:28.02.26(09:00:00; Stop:" + dump.stopDate + ")" + dump.stopTime + ";Einheit:nT";
      EXPECT_TRUE(ReadFile("rand.vek") == Expected(header, dump.values, dump.entries))
          << ReadFile("rand.vek").size() << " bytes, want " << Expected(header, dump.values, dump.entries).size();
      EXPECT_EQ(w.txtStop->Text(), dump.stopDate + "/" + dump.stopTime);
      EXPECT_FALSE(w.txtMessZeit->Text().empty());  // both stamps are there
      Click(w.PuBeenden);
      ClearMessageBoxes();
    }
  }
}

}  // namespace
