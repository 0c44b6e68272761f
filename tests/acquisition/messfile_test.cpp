/*
 * Checks the writing and reading of measurement files byte by byte: expected files are composed by
 * hand with Bytes, so a mistake the writer and the reader share still shows up. A file is a
 * float32 data end E, a length byte with up to 59 bytes of header text, the values from byte 64,
 * then a series count N and N offsets. The tests drive the writer as Start, Append, Finish and
 * Close, or stop earlier to look at the unfinished states. The rest feeds the reader damaged files
 * and expects the matching problem for each.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "acquisition/Messfile.h"
#include "tests/support/temp_folder.h"

using namespace acquisition;

namespace {

// Little-endian bytes of the file, built piece by piece for golden files.
struct Bytes {
  // Each call appends here and returns *this, so a file is one chain in the order of its fields.
  std::string b;
  Bytes& F(float v) {
    // Works on the bit pattern, so NaN and -0.0 keep their exact bits, and takes the low byte
    // first whatever the host's byte order. 64.0f is 0x42800000 and becomes 00 00 80 42.
    const uint32_t u = std::bit_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& U8(unsigned v) {
    b.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& S(std::string_view s) {
    b += s;
    return *this;
  }
  // Length byte, text and "0" filler up to offset 64.
  Bytes& Header(std::string_view text) {
    // Four bytes of E, the length byte and 59 bytes of text and filler make 64. The text must not
    // be longer than 59 bytes: the unsigned subtraction below would wrap and std::string would
    // throw.
    U8(static_cast<unsigned>(text.size())).S(text);
    return S(std::string(59 - text.size(), '0'));
  }
};

// 58 bytes long, so a single filler "0" stays behind it, at offset 63.
const std::string kRunHeaderNT = "Start:03-05-09(14:07:09; Stop:03-05-09)15:30:00;Einheit:nT";

class MessfileTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no file is written to a path
  // without a folder.
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }

  std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
  std::unique_ptr<fw::BinaryStream> Create(const std::string& name) const {
    auto s = fw::FolderItem(Path(name)).CreateBinaryFile();
    // EXPECT, because the ASSERT macros return without a value and do not compile in a function
    // that returns a stream.
    EXPECT_NE(s, nullptr);
    return s;
  }
  std::unique_ptr<fw::BinaryStream> Open(const std::string& name) const {
    auto s = fw::FolderItem(Path(name)).OpenAsBinaryFile(false);
    EXPECT_NE(s, nullptr);
    return s;
  }
  std::string FileBytes(const std::string& name) const {
    // Reads with the standard library, so the comparison does not depend on the fw streams the
    // writer uses.
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  MessfileContent ReadBytesAsFile(const std::string& bytes) const {
    {
      // The inner block destroys the ofstream, which flushes and closes the file before it is
      // opened for reading. Each call truncates the same probe.vek, so one test can try many
      // inputs.
      std::ofstream out(Path("probe.vek"), std::ios::binary | std::ios::trunc);
      out << bytes;
    }
    auto s = Open("probe.vek");
    return s ? ReadMessfile(*s) : MessfileContent{};
  }

  // A finished run file with the given values and header.
  void WriteRun(const std::string& name, const std::vector<float>& values, std::string_view header) const {
    auto s = Create(name);
    MessfileWriter w(*s);
    // An ASSERT here leaves only this helper; the calling test goes on and then fails on the
    // file's bytes as well.
    ASSERT_TRUE(w.Start());
    for (float v : values) ASSERT_TRUE(w.Append(v));
    ASSERT_TRUE(w.Finish(header));
    ASSERT_TRUE(s->Close());
  }

  TempFolder dir_;
};

TEST(MessfileStamps, DateMonthFirstAndTimeWithLeadingZeros) {
  // Year, month and day go in, so March 5 tells the order apart: day first would give 05-03-09.
  EXPECT_EQ(DateText({2009, 3, 5, 9, 7, 3}), "03-05-09");
  EXPECT_EQ(TimeText({2009, 3, 5, 9, 7, 3}), "09:07:03");
  EXPECT_EQ(DateText({2010, 12, 31, 23, 59, 59}), "12-31-10");
  EXPECT_EQ(TimeText({2010, 12, 31, 23, 59, 59}), "23:59:59");
  EXPECT_EQ(TimeText({2024, 1, 1, 0, 0, 0}), "00:00:00");
  EXPECT_EQ(HeaderText(DateText({2009, 3, 5, 14, 7, 9}), TimeText({2009, 3, 5, 14, 7, 9}), "03-05-09", "15:30:00", "nT"),
            kRunHeaderNT);
}

TEST(MessfileStamps, HeaderCutAtCharacterBoundary) {
  // The limit counts bytes, not characters; in UTF-8 "µ" takes two and "€" three. After 57 letters
  // "µ" ends exactly at byte 59 and stays, while the "T" behind it is dropped.
  const std::string a57(57, 'a'), a58(58, 'a'), a59(59, 'a');
  EXPECT_EQ(CutHeaderText(a59), a59);
  EXPECT_EQ(CutHeaderText(a59 + "b"), a59);
  EXPECT_EQ(CutHeaderText(a58 + "µT"), a58);    // "µ" would take bytes 59 and 60
  EXPECT_EQ(CutHeaderText(a57 + "µT"), a57 + "µ");
  EXPECT_EQ(CutHeaderText(a57 + "€"), a57);     // three bytes, none of them may stay
  EXPECT_EQ(CutHeaderText(""), "");
}

// Bytes and values: the offset of a value, the whole values before an end,
// the values of a series from its first to its last offset, file positions.
TEST(MessfileOffsets, BytesAndValues) {
  // Values are counted from 0 and take four bytes: 64 + 3 * 4 = 76.
  EXPECT_EQ(ValueOffset(64, 3), 76);
  // (84 - 64) / 4 = 5; the 22 bytes up to 86 also hold only 5 whole values.
  EXPECT_EQ(ValuesBefore(64, 84), 5);
  EXPECT_EQ(ValuesBefore(64, 86), 5);  // a value not yet whole does not count
  EXPECT_EQ(ValuesBefore(64, 64), 0);
  // An end before the start gives 0, where the plain division would give -16.
  EXPECT_EQ(ValuesBefore(64, 0), 0);
  // Both offsets belong to the series, so one is added: (80 - 64) / 4 + 1 = 5.
  EXPECT_EQ(ValuesThrough(64, 80), 5);
  EXPECT_EQ(ValuesThrough(64, 64), 1);
  // An empty series has its last offset one value before its first, and the same formula gives 0.
  // For 40 it would give -7, which is raised to 0.
  EXPECT_EQ(ValuesThrough(72, 68), 0);  // an empty series
  EXPECT_EQ(ValuesThrough(72, 40), 0);  // last before first
  // Positions count fields of four bytes: 64 / 4 = 16 and 84 / 4 = 21.
  EXPECT_EQ(FilePosition(kValueAreaStart), 16);
  EXPECT_EQ(FilePosition(ValueOffset(kValueAreaStart, 5)), 21);
}

// A run stopped before any value: 72 bytes, one series without values.
TEST_F(MessfileTest, RunStoppedBeforeAnyValueIs72Bytes) {
  WriteRun("empty.vek", {}, kRunHeaderNT);
  // E is 64 because no value follows the header; N is 1, and its one entry is the start of the
  // series.
  const std::string golden = Bytes().F(64.0f).Header(kRunHeaderNT).F(1.0f).F(64.0f).b;
  ASSERT_EQ(golden.size(), 72u);
  EXPECT_EQ(FileBytes("empty.vek"), golden);

  auto s = Open("empty.vek");
  const MessfileContent c = ReadMessfile(*s);
  ASSERT_TRUE(c.Ok()) << c.Message();
  EXPECT_TRUE(c.Finished);
  EXPECT_EQ(c.DataEnd, 64);
  EXPECT_EQ(c.Header, kRunHeaderNT);
  ASSERT_EQ(c.Series.size(), 1u);
  // First offset, last offset and count: without values the last is 64 - 4 = 60.
  EXPECT_EQ(c.Series[0], (MessSeries{64, 60, 0}));
  EXPECT_EQ(c.MaxCount, 0);
}

TEST_F(MessfileTest, RunWithValuesIs72Plus4n) {
  const std::vector<float> values = {1.5f, -2.25f, 0.001f};
  WriteRun("run.vek", values, kRunHeaderNT);
  // E = 64 + 3 * 4 = 76 is the offset just behind the last value, where N stands.
  const std::string golden =
      Bytes().F(76.0f).Header(kRunHeaderNT).F(1.5f).F(-2.25f).F(0.001f).F(1.0f).F(64.0f).b;
  ASSERT_EQ(golden.size(), 72u + 4 * 3);
  EXPECT_EQ(FileBytes("run.vek"), golden);

  auto s = Open("run.vek");
  const MessfileContent c = ReadMessfile(*s);
  ASSERT_TRUE(c.Ok()) << c.Message();
  EXPECT_EQ(c.DataEnd, 76);
  ASSERT_EQ(c.Series.size(), 1u);
  EXPECT_EQ(c.Series[0], (MessSeries{64, 72, 3}));
  std::vector<float> back;
  ASSERT_TRUE(ReadSeries(*s, c.Series[0], back));
  // Exact equality holds even for 0.001f, since the file stores the same float32 that was
  // appended.
  EXPECT_EQ(back, values);
}

// The header lengths of a run by unit, and what stays of the filler.
TEST_F(MessfileTest, HeaderLengthByUnitKeepsFiller) {
  struct Case {
    const char* unit;
    unsigned length;
    const char* filler;  // offsets 5 + L .. 63
  } cases[] = {{"", 56, "000"}, {"nT", 58, "0"}, {"µT", 59, ""}};
  // The fixed text has 56 bytes and the unit adds its own; "µT" has three in UTF-8 and fills the
  // field. Behind a text of length L, 59 - L zeros of the filler remain.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.unit);
    const std::string header = HeaderText("03-05-09", "14:07:09", "03-05-09", "15:30:00", k.unit);
    ASSERT_EQ(header.size(), k.length);
    WriteRun("h.vek", {7.0f}, header);
    const std::string bytes = FileBytes("h.vek");
    ASSERT_EQ(bytes.size(), 76u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[4]), k.length);
    EXPECT_EQ(bytes.substr(5, k.length), header);
    EXPECT_EQ(bytes.substr(5 + k.length, 59 - k.length), k.filler);
    // Finish gets the header after the values are written, so a header running past byte 63 would
    // overwrite this first value.
    EXPECT_EQ(bytes.substr(64, 4), Bytes().F(7.0f).b);
    auto s = Open("h.vek");
    EXPECT_EQ(ReadMessfile(*s).Header, header);
  }
}

// A dump conversion's longer stamp lines push "µT" past byte 59: the text is
// stored up to before the "µ", and the value area is untouched.
TEST_F(MessfileTest, LongHeaderCutBeforeMicro) {
  // The text up to and including "Einheit:" takes 58 bytes, so "µ" would need bytes 59 and 60. A
  // plain cut at 59 would leave half a character.
  const std::string full = "Start:03-05-2009(14:07:09; Stop:Kein    )Kein    ;Einheit:µT";
  const std::string header = HeaderText("03-05-2009", "14:07:09", "Kein    ", "Kein    ", "µT");
  EXPECT_EQ(header, full.substr(0, 58));
  auto s = Create("long.vek");
  MessfileWriter w(*s);
  ASSERT_TRUE(w.Start(kConversionPlaceholder));
  ASSERT_TRUE(w.Append(42.0f));
  ASSERT_TRUE(w.Finish(full));  // the writer cuts as well
  ASSERT_TRUE(s->Close());
  EXPECT_EQ(FileBytes("long.vek"), Bytes().F(68.0f).Header(full.substr(0, 58)).F(42.0f).F(1.0f).F(64.0f).b);
}

// A conversion: 1000.0 until finished, then two series (entry 1 = the last
// value of series 0), and a series that holds no values.
TEST_F(MessfileTest, ConversionWithTwoSeriesAndAnEmptyOne) {
  const std::string header = "Start:03-05-09(14:07:09; Stop:Kein    )Kein    ;Einheit:nT";
  auto s = Create("conv.vek");
  MessfileWriter w(*s);
  // With this argument the E field holds 1000.0 until Finish, where a run has 0.0.
  ASSERT_TRUE(w.Start(kConversionPlaceholder));
  ASSERT_TRUE(w.Append(std::vector<float>{1, 2, 3, 4, 5}));
  // The bytes are read next through other handles, so they have to leave the writer's stream
  // first.
  ASSERT_TRUE(s->Flush());
  EXPECT_EQ(FileBytes("conv.vek"), Bytes().F(1000.0f).Header(std::string(59, '0')).F(1).F(2).F(3).F(4).F(5).b);
  {
    auto probe = Open("conv.vek");
    EXPECT_EQ(ReadMessfile(*probe).Problem, MessfileProblem::UnfinishedConversion);
  }
  // The first entry is the start of series 0, each later one the last offset of the series before
  // it. Series 0 covers 64 to 68 with 2 values; series 1 starts at 68 + 4 = 72 and runs to E - 4 =
  // 80 with 3.
  const int32_t entries[] = {64, 68};
  ASSERT_TRUE(w.Finish(header, entries));
  ASSERT_TRUE(s->Close());
  EXPECT_EQ(FileBytes("conv.vek"),
            Bytes().F(84.0f).Header(header).F(1).F(2).F(3).F(4).F(5).F(2.0f).F(64.0f).F(68.0f).b);

  auto r = Open("conv.vek");
  MessfileContent c = ReadMessfile(*r);
  ASSERT_TRUE(c.Ok()) << c.Message();
  EXPECT_EQ(c.Series, (std::vector<MessSeries>{{64, 68, 2}, {72, 80, 3}}));
  EXPECT_EQ(c.MaxCount, 3);

  // Two "ADD" lines with no value between them: the middle series is empty.
  const std::string three =
      Bytes().F(84.0f).Header(header).F(1).F(2).F(3).F(4).F(5).F(3.0f).F(64.0f).F(68.0f).F(68.0f).b;
  c = ReadBytesAsFile(three);
  ASSERT_TRUE(c.Ok()) << c.Message();
  // The middle series would start at 72 and end at 68, which counts as 0 values. The third starts
  // at 72 again, so no value is skipped or used twice.
  EXPECT_EQ(c.Series, (std::vector<MessSeries>{{64, 68, 2}, {72, 68, 0}, {72, 80, 3}}));

  // The last series empty: its last entry is the last value.
  c = ReadBytesAsFile(Bytes().F(72.0f).Header(header).F(1).F(2).F(2.0f).F(64.0f).F(68.0f).b);
  ASSERT_TRUE(c.Ok()) << c.Message();
  // The second series would start at 72, which is E itself, and its end is E - 4 = 68.
  EXPECT_EQ(c.Series, (std::vector<MessSeries>{{64, 68, 2}, {72, 68, 0}}));

  // N = 0: no series at all.
  c = ReadBytesAsFile(Bytes().F(68.0f).Header(header).F(1).F(0.0f).b);
  ASSERT_TRUE(c.Ok()) << c.Message();
  // The value at 64 is in the file but belongs to no series.
  EXPECT_TRUE(c.Series.empty());
}

// A run that was never stopped: 0.0, the placeholder header, the values; they
// stay recoverable as one series, a half-written last value left out.
TEST_F(MessfileTest, UnfinishedRunFile) {
  auto s = Create("open.vek");
  MessfileWriter w(*s);
  ASSERT_TRUE(w.Start());
  ASSERT_TRUE(w.Append(3.5f));
  ASSERT_TRUE(w.Append(-1.0f));
  ASSERT_TRUE(s->Flush());
  const std::string golden = Bytes().F(0.0f).Header(std::string(59, '0')).F(3.5f).F(-1.0f).b;
  // A finished run without values has the same length; E and the header tell the two apart.
  ASSERT_EQ(golden.size(), 72u);
  EXPECT_EQ(FileBytes("open.vek"), golden);

  // Read through the writer's own stream, as the live chart does.
  MessfileContent c = ReadMessfile(*s);
  ASSERT_TRUE(c.Ok()) << c.Message();
  EXPECT_FALSE(c.Finished);
  // While the E field holds 0.0, the data end comes from the file's length.
  EXPECT_EQ(c.DataEnd, 72);
  EXPECT_EQ(c.Header, std::string(59, '0'));
  EXPECT_EQ(c.Series, (std::vector<MessSeries>{{64, 68, 2}}));
  // After the read the shared stream stands at the end of the values, 64 + 2 * 4.
  EXPECT_EQ(s->Position(), 72);
  ASSERT_TRUE(s->Close());

  // 74 bytes leave 10 behind the header: two whole values and two bytes that are ignored.
  c = ReadBytesAsFile(golden + "\x01\x02");
  ASSERT_TRUE(c.Ok()) << c.Message();
  EXPECT_EQ(c.Series, (std::vector<MessSeries>{{64, 68, 2}}));
  // The header alone is accepted too, as a run with one empty series.
  c = ReadBytesAsFile(Bytes().F(0.0f).Header(std::string(59, '0')).b);
  ASSERT_TRUE(c.Ok()) << c.Message();
  EXPECT_EQ(c.Series, (std::vector<MessSeries>{{64, 60, 0}}));
}

// The finished file of 234 values has E = 1000.0, the conversion placeholder:
// the two are told apart by the header and the length.
TEST_F(MessfileTest, FinishedFileWithDataEnd1000) {
  // 64 + 4 * 234 = 1000. With N and one entry the finished file has 1008 bytes and a real header,
  // while a broken-off conversion still has its 59 zeros.
  std::vector<float> values(234, 0.5f);
  WriteRun("234.vek", values, kRunHeaderNT);
  auto s = Open("234.vek");
  const MessfileContent c = ReadMessfile(*s);
  ASSERT_TRUE(c.Ok()) << c.Message();
  EXPECT_EQ(c.DataEnd, 1000);
  EXPECT_EQ(c.Series, (std::vector<MessSeries>{{64, 996, 234}}));
}

// What the writer wrote, the reader gives back bit for bit, also while a
// reader moves the position between appends.
TEST_F(MessfileTest, RoundTrip) {
  std::vector<float> values;
  // Exponents from -20 to 19 and both signs, so a value that is shifted or swapped does not go
  // unnoticed.
  for (int i = 0; i < 5000; ++i) values.push_back(std::ldexp(static_cast<float>(i % 97) - 48.3f, i % 40 - 20));
  // The smallest denormal, negative zero and the largest float: values that flushing to zero or a
  // detour through text could change.
  values[10] = std::numeric_limits<float>::denorm_min();
  values[11] = -0.0f;
  values[12] = std::numeric_limits<float>::max();

  auto s = Create("rt.vek");
  MessfileWriter w(*s);
  ASSERT_TRUE(w.Start());
  std::vector<float> page;
  for (size_t i = 0; i < 3000; ++i) {
    ASSERT_TRUE(w.Append(values[i]));
    if (i % 700 == 0) {  // the live chart's read
      // At i = 0, 700, 1400, 2100 and 2800 this reads all i + 1 values so far through the writer's
      // own stream.
      ASSERT_TRUE(ReadValues(*s, 64, static_cast<int64_t>(i) + 1, page));
    }
  }
  s->SetPosition(0);  // a careless reader: appends still go to the data end
  ASSERT_TRUE(w.Append(std::span<const float>(values).subspan(3000)));
  EXPECT_EQ(w.ValueCount(), 5000);
  EXPECT_EQ(w.DataEnd(), 64 + 4 * 5000);
  // 64 + 4 * 1999 = 8060 is the last offset of the first 2000 values. Given twice, it makes an
  // empty middle series, so the counts are 2000, 0 and 3000.
  const int32_t entries[] = {64, 64 + 4 * 1999, 64 + 4 * 1999};
  ASSERT_TRUE(w.Finish(kRunHeaderNT, entries));
  EXPECT_FALSE(w.Append(1.0f));  // a file is finished once
  ASSERT_TRUE(s->Close());

  auto r = Open("rt.vek");
  const MessfileContent c = ReadMessfile(*r);
  ASSERT_TRUE(c.Ok()) << c.Message();
  EXPECT_EQ(c.Header, kRunHeaderNT);
  ASSERT_EQ(c.Series.size(), 3u);
  EXPECT_EQ(c.Series[0].Count + c.Series[1].Count + c.Series[2].Count, 5000);
  std::vector<float> all;
  for (const MessSeries& ser : c.Series) {
    std::vector<float> part;
    ASSERT_TRUE(ReadSeries(*r, ser, part));
    all.insert(all.end(), part.begin(), part.end());
  }
  ASSERT_EQ(all.size(), values.size());
  // Compared as bytes, because == treats -0.0 and 0.0 as equal.
  EXPECT_EQ(std::memcmp(all.data(), values.data(), values.size() * 4), 0);
}

// At 16,777,200 values the writer refuses more; E = 2^26 is stored exactly.
TEST_F(MessfileTest, WriterStopsAtTheLimit) {
  auto s = Create("full.vek");
  MessfileWriter w(*s);
  ASSERT_TRUE(w.Start());
  // 15 chunks of 2^20 give 15,728,640 values, and a 16th would pass the limit by 16. The call
  // after the loop therefore writes 1,048,560 values and still returns false.
  const std::vector<float> chunk(1 << 20, 1.25f);
  while (w.ValueCount() + static_cast<int64_t>(chunk.size()) <= kMaxValues) ASSERT_TRUE(w.Append(chunk));
  EXPECT_FALSE(w.Append(chunk));  // only what fits is written
  EXPECT_TRUE(w.Full());
  EXPECT_EQ(w.ValueCount(), kMaxValues);
  EXPECT_FALSE(w.Append(2.0f));
  EXPECT_EQ(w.ValueCount(), kMaxValues);
  // 64 + 4 * 16,777,200; as a power of two it needs no rounding in a float32.
  EXPECT_EQ(w.DataEnd(), 67108864);
  ASSERT_TRUE(w.Finish(kRunHeaderNT));
  ASSERT_TRUE(s->Close());

  auto r = Open("full.vek");
  // The 8 bytes behind the data end are N and its single entry.
  EXPECT_EQ(r->Length(), 67108864 + 8);
  const MessfileContent c = ReadMessfile(*r);
  ASSERT_TRUE(c.Ok()) << c.Message();
  EXPECT_EQ(c.DataEnd, 67108864);
  EXPECT_EQ(c.Series, (std::vector<MessSeries>{{64, 67108860, static_cast<int32_t>(kMaxValues)}}));
  std::vector<float> tail;
  ASSERT_TRUE(ReadValues(*r, 67108860, 1, tail));
  EXPECT_EQ(tail, std::vector<float>{1.25f});
}

// A stream that cannot be written: every step says so instead of success.
TEST_F(MessfileTest, WriteErrorsAreReported) {
  { std::ofstream(Path("ro.vek")) << ""; }
  auto s = Open("ro.vek");  // read-only
  MessfileWriter w(*s);
  EXPECT_FALSE(w.Start());
  // After the failed Start the later calls return false as well, so a caller that looks only at
  // Finish still learns of the error.
  EXPECT_FALSE(w.Append(1.0f));
  EXPECT_FALSE(w.Append(std::vector<float>{1.0f, 2.0f}));
  EXPECT_TRUE(w.WriteError());
  EXPECT_FALSE(w.Finish(kRunHeaderNT));

  // On Linux this device can be opened for writing, but writes fail for lack of space. Start has
  // to report that itself, not leave it to a later Close.
  if (std::filesystem::exists("/dev/full")) {  // a full disk
    auto full = fw::FolderItem("/dev/full").OpenAsBinaryFile(true);
    ASSERT_NE(full, nullptr);
    MessfileWriter onFull(*full);
    EXPECT_FALSE(onFull.Start());
    EXPECT_FALSE(onFull.Finish(kRunHeaderNT));
  }
}

TEST_F(MessfileTest, ReadValuesStaysInsideTheFile) {
  // The file has 84 bytes: the values from 64, N at 76 and the entry at 80.
  WriteRun("v.vek", {1, 2, 3}, kRunHeaderNT);
  auto s = Open("v.vek");
  // An arbitrary position that the last check expects back after all the reads, the refused ones
  // included.
  s->SetPosition(17);
  // Old content that has to be replaced, not added to.
  std::vector<float> out{9.0f};
  EXPECT_TRUE(ReadValues(*s, 64, 3, out));
  EXPECT_EQ(out, (std::vector<float>{1, 2, 3}));
  EXPECT_TRUE(ReadValues(*s, 64, 0, out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(ReadValues(*s, 80, 1, out));  // the last field of the file
  // Two values from 80 would end at 88, past the 84 bytes. The whole request is refused and out is
  // emptied, rather than handing over the one value that is there.
  EXPECT_FALSE(ReadValues(*s, 80, 2, out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(ReadValues(*s, 200, 1, out));
  EXPECT_FALSE(ReadValues(*s, -4, 1, out));
  EXPECT_FALSE(ReadValues(*s, 64, -1, out));
  // 2^62 values of 4 bytes are 2^64 bytes, which wraps to 0 in 64 bits; a bounds check on the
  // product alone would let this through.
  EXPECT_FALSE(ReadValues(*s, 64, int64_t{1} << 62, out));
  EXPECT_TRUE(ReadSeries(*s, MessSeries{72, 68, 0}, out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(s->Position(), 17);
}

// Every file the reader turns down, with its reason.
TEST_F(MessfileTest, RejectedFiles) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::string h = kRunHeaderNT;
  const std::string placeholder(59, '0');
  // Two values behind a valid header, then the tail as N and its entries. With e = 72 and the tail
  // {1, 64} this is a valid file of 80 bytes, so a case can depart from it in a single place.
  auto finished = [&](float e, std::vector<float> tail) {
    Bytes b;
    b.F(e).Header(h).F(1).F(2);
    for (float t : tail) b.F(t);
    return b.b;
  };
  std::string headerTooLong = finished(72, {1, 64});
  // Offset 4 is the length byte, and 60 is one more than fits before the value area.
  headerTooLong[4] = static_cast<char>(60);
  std::string header255 = headerTooLong;
  // Read as a signed char this is -1, which a check for "at most 59" would accept.
  header255[4] = static_cast<char>(255);

  // Several cases sit right at a limit. 67108872 is the next float32 above 2^26. An entry of 72
  // equals E and so is not past it, but the last value starts at 68, hence its own reason. The
  // compact files with 20 and 88 hold their own length in the first field: 8 + 12 and 8 + 80
  // bytes.
  struct Case {
    const char* what;
    std::string bytes;
    MessfileProblem problem;
  } cases[] = {
      {"empty file", "", MessfileProblem::TooShort},
      {"63 bytes", std::string(63, '\x01'), MessfileProblem::TooShort},
      {"short text", "Hallo\r\n", MessfileProblem::TextFile},
      {"text export", std::string("1.5;2.5;\r\n3.5;4.5;\r\n") + std::string(80, 'x'), MessfileProblem::TextFile},
      {"compact file", Bytes().F(20).F(1.0f).F(1).F(2).F(3).b, MessfileProblem::CompactFile},
      {"compact file, long", Bytes().F(88).F(1.0f).S(std::string(80, '\0')).b, MessfileProblem::CompactFile},
      {"compact file, unfinished", Bytes().F(1000).F(1.0f).F(1).b, MessfileProblem::CompactFile},
      {"unfinished conversion", Bytes().F(1000).Header(placeholder).F(1).F(2).b,
       MessfileProblem::UnfinishedConversion},
      {"1000.0 of the wrong length", finished(1000, {1, 64}), MessfileProblem::UnfinishedConversion},
      {"0.0 without placeholder header", Bytes().F(0).Header(h).F(1).b, MessfileProblem::NotMeasurementFile},
      {"E NaN", finished(nan, {1, 64}), MessfileProblem::DataEndNotNumber},
      {"E infinite", finished(-inf, {1, 64}), MessfileProblem::DataEndNotNumber},
      {"E not a multiple of 4", finished(70, {1, 64}), MessfileProblem::DataEndInvalid},
      {"E not whole", finished(64.5f, {1, 64}), MessfileProblem::DataEndInvalid},
      {"E below 64", finished(60, {1, 64}), MessfileProblem::DataEndInvalid},
      {"E negative", finished(-72, {1, 64}), MessfileProblem::DataEndInvalid},
      {"E beyond the format", finished(67108872, {1, 64}), MessfileProblem::DataEndInvalid},
      {"E past the file", finished(4000, {1, 64}), MessfileProblem::DataEndPastFile},
      {"no room for N", finished(72, {}), MessfileProblem::DataEndPastFile},
      {"header length 60", headerTooLong, MessfileProblem::HeaderInvalid},
      {"header length 255", header255, MessfileProblem::HeaderInvalid},
      {"N NaN", finished(72, {nan, 64}), MessfileProblem::SeriesCountInvalid},
      {"N infinite", finished(72, {inf}), MessfileProblem::SeriesCountInvalid},
      {"N negative", finished(72, {-1}), MessfileProblem::SeriesCountInvalid},
      {"N not whole", finished(72, {1.5f, 64}), MessfileProblem::SeriesCountInvalid},
      {"N huge", finished(72, {4e9f, 64}), MessfileProblem::SeriesCountInvalid},
      {"N larger than the table", finished(72, {2, 64}), MessfileProblem::LengthMismatch},
      {"N = 1000 entries missing", finished(72, {1000, 64}), MessfileProblem::LengthMismatch},
      {"byte after the table", finished(72, {1, 64}) + "x", MessfileProblem::LengthMismatch},
      {"N = 0 with an entry", finished(72, {0, 64}), MessfileProblem::LengthMismatch},
      {"entry not a multiple of 4", finished(72, {1, 66}), MessfileProblem::EntryInvalid},
      {"entry not whole", finished(72, {1, 64.5f}), MessfileProblem::EntryInvalid},
      {"entry in the header", finished(72, {1, 60}), MessfileProblem::EntryInvalid},
      {"entry past E", finished(72, {2, 64, 76}), MessfileProblem::EntryInvalid},
      {"entry NaN", finished(72, {1, nan}), MessfileProblem::EntryInvalid},
      {"series 0 ends at E", finished(72, {2, 64, 72}), MessfileProblem::SeriesPastDataEnd},
      {"middle series ends at E", finished(72, {3, 64, 64, 72}), MessfileProblem::SeriesPastDataEnd},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const MessfileContent c = ReadBytesAsFile(k.bytes);
    EXPECT_EQ(c.Problem, k.problem) << c.Message();
    EXPECT_FALSE(c.Ok());
    // A rejected file yields no partial result, even where its header or first entries could be
    // read.
    EXPECT_TRUE(c.Series.empty());
    EXPECT_TRUE(c.Header.empty());
  }
  // Every reason reads differently.
  std::set<std::string> texts;
  // The loop ends at ReadError, so a problem added behind it would not be checked. The set drops
  // equal texts, and a smaller size therefore means that two problems share one.
  const int last = static_cast<int>(MessfileProblem::ReadError);
  for (int p = 0; p <= last; ++p) texts.insert(ProblemText(static_cast<MessfileProblem>(p)));
  EXPECT_EQ(texts.size(), static_cast<size_t>(last + 1));
}

// Writes the files that tests/acquisition/check_vek.py reads on its own, when
// it runs this program with VEK_MESSFILE_SAMPLE_DIR set.
TEST_F(MessfileTest, SampleFilesForTheIndependentCheck) {
  const char* out = std::getenv("VEK_MESSFILE_SAMPLE_DIR");
  if (!out) GTEST_SKIP() << "run by check_vek.py";
  const std::string dir = out;
  // Like Create, but into the folder named by the variable, so the files do not lie in the test's
  // temporary folder.
  auto make = [&](const std::string& name) {
    auto s = fw::FolderItem(dir + "/" + name).CreateBinaryFile();
    EXPECT_NE(s, nullptr);
    return s;
  };
  {
    // A finished run of three values, E = 76, whose header fills all 59 bytes.
    auto s = make("run.vek");
    MessfileWriter w(*s);
    ASSERT_TRUE(w.Start());
    for (float v : {1.5f, -2.25f, 1000.0f}) ASSERT_TRUE(w.Append(v));
    const fw::Date start{2009, 3, 5, 14, 7, 9}, stop{2009, 3, 5, 15, 30, 0};
    ASSERT_TRUE(w.Finish(HeaderText(DateText(start), TimeText(start), DateText(stop), TimeText(stop), "µT")));
    ASSERT_TRUE(s->Close());
  }
  {
    // Entries 64, 68, 68 make three series of 2, 0 and 3 values, and the header is cut to 58
    // bytes.
    auto s = make("conv.vek");
    MessfileWriter w(*s);
    ASSERT_TRUE(w.Start(kConversionPlaceholder));
    ASSERT_TRUE(w.Append(std::vector<float>{1, 2, 3, 4, 5}));
    const int32_t entries[] = {64, 68, 68};
    ASSERT_TRUE(w.Finish(HeaderText("03-05-2009", "14:07:09", "Kein    ", "Kein    ", "µT"), entries));
    ASSERT_TRUE(s->Close());
  }
  {
    // Closed without Finish, so E stays 0.0 and the file ends behind its one value, at 68 bytes.
    auto s = make("open.vek");
    MessfileWriter w(*s);
    ASSERT_TRUE(w.Start());
    ASSERT_TRUE(w.Append(0.5f));
    ASSERT_TRUE(s->Close());
  }
}

}  // namespace
