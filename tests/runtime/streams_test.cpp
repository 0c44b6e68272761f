// Binary and text streams.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include "platform/runtime/files.h"
#include "tests/support/temp_folder.h"

using namespace fw;

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void PutFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class Streams : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return dir_.path() + "/" + name; }
  TempFolder dir_;
};

}  // namespace

TEST_F(Streams, SingleAndPStringRoundTrip) {
  FolderItem f(Path("m.vek"));
  auto s = f.CreateBinaryFile("any");
  ASSERT_NE(s, nullptr);
  s->WriteSingle(0.0f);
  s->WritePString("Start:01-02-24");
  s->WriteSingle(-1.5f);
  s->WriteSingle(16777200.0f);
  EXPECT_EQ(s->Position(), 4 + 1 + 14 + 8);
  EXPECT_EQ(s->Length(), 27);  // buffered data counts
  ASSERT_TRUE(s->Close());
  const std::string bytes = FileBytes(f.AbsolutePath());
  ASSERT_EQ(bytes.size(), 27u);
  EXPECT_EQ(bytes.substr(0, 5), std::string("\0\0\0\0\x0e", 5));
  EXPECT_EQ(bytes.substr(19, 4), std::string("\0\0\xc0\xbf", 4));  // -1.5f little-endian

  auto r = f.OpenAsBinaryFile(false);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->ReadSingle(), 0.0f);
  EXPECT_EQ(r->ReadPString(), "Start:01-02-24");
  EXPECT_EQ(r->ReadSingle(), -1.5f);
  EXPECT_EQ(r->ReadSingle(), 16777200.0f);
  EXPECT_FALSE(r->EndOfFile());
  EXPECT_EQ(r->ReadSingle(), 0.0f);  // past the end
  EXPECT_TRUE(r->EndOfFile());
  EXPECT_EQ(r->ReadPString(), "");
  r->SetPosition(4);
  EXPECT_FALSE(r->EndOfFile());
  EXPECT_EQ(r->ReadPString(), "Start:01-02-24");
  r->WriteSingle(1.0f);  // read-only
  EXPECT_TRUE(r->WriteError());
  EXPECT_FALSE(r->Close());
  EXPECT_EQ(FileBytes(f.AbsolutePath()), bytes);
}

TEST_F(Streams, PastTheEndReads) {
  PutFile(Path("short"), std::string("\x01\x02\x03\x04\x05\x06", 6));
  auto s = FolderItem(Path("short")).OpenAsBinaryFile(false);
  ASSERT_NE(s, nullptr);
  s->SetPosition(4);
  EXPECT_EQ(s->ReadSingle(), 0.0f);  // only 2 bytes left
  EXPECT_TRUE(s->EndOfFile());
  s->SetPosition(1000);
  char buf[8];
  EXPECT_EQ(s->ReadBytes(buf, 8), 0u);
  EXPECT_TRUE(s->EndOfFile());
  s->SetPosition(-5);
  EXPECT_EQ(s->Position(), 0);
  EXPECT_EQ(s->ReadBytes(buf, 8), 6u);
  // A length byte promising more than the file holds.
  PutFile(Path("pstr"), std::string("\x09" "abc", 4));
  auto p = FolderItem(Path("pstr")).OpenAsBinaryFile(false);
  EXPECT_EQ(p->ReadPString(), "");
  EXPECT_TRUE(p->EndOfFile());
}

// Positions far beyond any file: reads answer EOF, writes report an error,
// and no offset arithmetic overflows.
TEST_F(Streams, HugePositions) {
  auto s = FolderItem(Path("huge")).CreateBinaryFile();
  ASSERT_NE(s, nullptr);
  s->WriteSingle(2.0f);
  for (const int64_t pos : {INT64_MAX, INT64_MAX - 2, INT64_MAX - 70000, int64_t{1} << 62}) {
    s->SetPosition(pos);
    EXPECT_EQ(s->ReadSingle(), 0.0f) << pos;
    EXPECT_TRUE(s->EndOfFile()) << pos;
    EXPECT_EQ(s->ReadPString(), "") << pos;
    s->SetPosition(pos);
    s->WriteSingle(1.0f);
    s->WritePString("abc");
    EXPECT_GE(s->Position(), 0) << pos;
    EXPECT_FALSE(s->Flush()) << pos;
    // What failed to reach the file is not read back.
    s->SetPosition(pos);
    EXPECT_EQ(s->ReadSingle(), 0.0f) << pos;
    EXPECT_TRUE(s->EndOfFile()) << pos;
  }
  EXPECT_EQ(s->Length(), 4);
  EXPECT_TRUE(s->WriteError());
  s->SetPosition(0);
  EXPECT_EQ(s->ReadSingle(), 2.0f);  // the file itself is untouched
  EXPECT_FALSE(s->Close());
  EXPECT_EQ(FileBytes(Path("huge")), std::string("\0\0\0\x40", 4));
}

TEST_F(Streams, PStringCutAtCharacterBoundary) {
  std::string longText(254, 'a');
  longText += "\xc3\xa4\xc3\xa4";  // "ää" straddles byte 255
  auto s = FolderItem(Path("p")).CreateBinaryFile();
  s->WritePString(longText);
  s->WritePString(std::string(300, 'b'));
  s->SetPosition(0);
  EXPECT_EQ(s->ReadPString(), std::string(254, 'a'));
  EXPECT_EQ(s->ReadPString(), std::string(255, 'b'));
  EXPECT_TRUE(s->Close());
}

// One stream written and read in turn at changing positions must always show
// what an in-memory model of the file holds.
TEST_F(Streams, InterleavedOperationsMatchModel) {
  std::mt19937_64 rng(7);
  FolderItem f(Path("model"));
  auto s = f.CreateBinaryFile();
  ASSERT_NE(s, nullptr);
  std::vector<unsigned char> model;
  int64_t pos = 0;
  auto pick = [&](uint64_t n) { return rng() % n; };
  for (int step = 0; step < 20000; ++step) {
    const uint64_t op = pick(100);
    if (op < 30) {  // append a value at the end, as the acquisition does
      pos = static_cast<int64_t>(model.size());
      s->SetPosition(pos);
      const float v = static_cast<float>(pick(100000)) / 7.0f;
      s->WriteSingle(v);
      model.resize(model.size() + 4);
      std::memcpy(model.data() + pos, &v, 4);
      pos += 4;
    } else if (op < 45) {  // write a block somewhere, maybe beyond the end
      pos = static_cast<int64_t>(pick(model.size() + 200));
      const size_t n = 1 + pick(op < 42 ? 300 : 150000);
      std::vector<unsigned char> data(n);
      for (auto& b : data) b = static_cast<unsigned char>(rng());
      s->SetPosition(pos);
      s->WriteBytes(data.data(), n);
      if (model.size() < static_cast<size_t>(pos) + n) model.resize(static_cast<size_t>(pos) + n, 0);
      std::memcpy(model.data() + pos, data.data(), n);
      pos += static_cast<int64_t>(n);
    } else if (op < 75) {  // read a page back from somewhere, maybe past the end
      pos = static_cast<int64_t>(pick(model.size() + 50));
      const size_t n = 1 + pick(op < 70 ? 400 : 200000);
      s->SetPosition(pos);
      std::vector<unsigned char> got(n, 0xEE);
      const size_t r = s->ReadBytes(got.data(), n);
      const size_t avail = static_cast<size_t>(pos) >= model.size() ? 0 : model.size() - static_cast<size_t>(pos);
      ASSERT_EQ(r, std::min(n, avail)) << "step " << step;
      if (r > 0) {
        ASSERT_EQ(std::memcmp(got.data(), model.data() + pos, r), 0) << "step " << step;
      }
      ASSERT_EQ(s->EndOfFile(), r < n) << "step " << step;
      pos += static_cast<int64_t>(r);
    } else if (op < 95) {  // read singles at the current position
      for (int k = 0; k < 8; ++k) {
        const float v = s->ReadSingle();
        if (static_cast<size_t>(pos) + 4 <= model.size()) {
          float want;
          std::memcpy(&want, model.data() + pos, 4);
          ASSERT_EQ(std::memcmp(&v, &want, 4), 0) << "step " << step;
          pos += 4;
        } else {
          ASSERT_EQ(v, 0.0f);
          ASSERT_TRUE(s->EndOfFile());
          pos = std::max<int64_t>(pos, static_cast<int64_t>(model.size()));
        }
      }
    } else if (op < 98) {
      ASSERT_TRUE(s->Flush());
    } else {
      pos = static_cast<int64_t>(pick(model.size() + 10));
      s->SetPosition(pos);
    }
    ASSERT_EQ(s->Position(), pos) << "step " << step;
    ASSERT_EQ(s->Length(), static_cast<int64_t>(model.size())) << "step " << step;
  }
  ASSERT_TRUE(s->Close());
  const std::string bytes = FileBytes(f.AbsolutePath());
  ASSERT_EQ(bytes.size(), model.size());
  EXPECT_EQ(std::memcmp(bytes.data(), model.data(), model.size()), 0);
}

TEST_F(Streams, FullDiskReported) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  auto s = FolderItem("/dev/full").OpenAsBinaryFile(true);
  ASSERT_NE(s, nullptr);
  for (int i = 0; i < 100000; ++i) s->WriteSingle(1.0f);  // crosses the buffer: a write fails
  EXPECT_TRUE(s->WriteError());
  EXPECT_FALSE(s->Flush());
  EXPECT_FALSE(s->Close());

  auto small = FolderItem("/dev/full").OpenAsBinaryFile(true);
  small->WriteSingle(1.0f);
  EXPECT_FALSE(small->WriteError());  // still buffered
  EXPECT_FALSE(small->Close());       // the flush fails

  auto t = FolderItem("/dev/full").AppendToTextFile();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->WriteLine("x"));  // still buffered
  EXPECT_FALSE(t->Flush());
  EXPECT_TRUE(t->WriteError());
  EXPECT_FALSE(t->WriteLine("y"));  // nothing is taken after a failed write
  EXPECT_FALSE(t->Close());

  // The call that fills the buffer meets the error.
  auto longText = FolderItem("/dev/full").AppendToTextFile();
  const std::string line(100, 'x');
  int calls = 0;
  while (calls < 100000 && longText->WriteLine(line)) ++calls;
  EXPECT_GT(calls, 1000);
  EXPECT_LT(calls, 100000);
  EXPECT_TRUE(longText->WriteError());
  EXPECT_FALSE(longText->Close());
}

TEST_F(Streams, ReadLineEnds) {
  struct Case { std::string text; std::vector<std::string> lines; } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},                 // a final line end gives no extra line
      {"a\r\nb", {"a", "b"}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"a\n\r", {"a", ""}},             // LF then CR: two line ends
      {"a\r\r\n", {"a", ""}},
      {"\r\n\r\n", {"", ""}},
      {"x\n\ny\n", {"x", "", "y"}},
      {std::string("\xff\xc3\xa4\x00z\r\n", 7), {std::string("\xff\xc3\xa4\x00z", 5)}},  // bytes unchanged
  };
  for (const auto& c : cases) {
    PutFile(Path("t.txt"), c.text);
    auto in = FolderItem(Path("t.txt")).OpenAsTextFile();
    ASSERT_NE(in, nullptr);
    std::vector<std::string> got;
    while (!in->EndOfFile() && got.size() < 10) got.push_back(in->ReadLine());
    EXPECT_EQ(got, c.lines) << c.text;
    EXPECT_EQ(in->ReadLine(), "");
    // One call a line gives the same lines.
    auto again = FolderItem(Path("t.txt")).OpenAsTextFile();
    std::vector<std::string> next;
    for (std::string_view line; next.size() < 10 && again->NextLineView(&line);) next.emplace_back(line);
    EXPECT_EQ(next, c.lines) << c.text;
  }
}

// A CR LF split between two reads of the file is one line end, also for the
// loop of one call a line.
TEST_F(Streams, NextLineViewAcrossChunks) {
  const std::string a(65535, 'a'), b(70000, 'b');
  PutFile(Path("split"), a + "\r\n" + b + "\r\nc\n\r\nd");
  auto in = FolderItem(Path("split")).OpenAsTextFile();
  std::vector<std::string> got;
  for (std::string_view line; got.size() < 10 && in->NextLineView(&line);) got.emplace_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{a, b, "c", "", "d"}));
  EXPECT_TRUE(in->EndOfFile());
}

// The line end is found eight bytes at a time: every place in such a word,
// and bytes that look like a line end only by a borrow (0x0B, 0x0E, 0x8D),
// give the lines a byte-wise search gives.
TEST_F(Streams, LineEndsAtEveryPlaceOfAWord) {
  std::string text;
  std::vector<std::string> lines;
  const char* const ends[] = {"\r\n", "\r", "\n"};
  for (int len = 0; len < 20; ++len) {
    std::string line;
    for (int i = 0; i < len; ++i) line += "ab\x0b\x0e\x8d" "cde"[i % 8];
    lines.push_back(line);
    text += line + ends[len % 3];
  }
  PutFile(Path("w.txt"), text);
  auto in = FolderItem(Path("w.txt")).OpenAsTextFile();
  std::vector<std::string> got;
  while (!in->EndOfFile()) got.push_back(std::string(in->ReadLineView()));
  EXPECT_EQ(got, lines);
}

TEST_F(Streams, LongLinesAcrossChunks) {
  const std::string a(100000, 'a'), b(70000, 'b');
  PutFile(Path("long"), a + "\r\n" + b + "\r");
  auto in = FolderItem(Path("long")).OpenAsTextFile();
  EXPECT_EQ(in->ReadLine(), a);
  EXPECT_EQ(in->ReadLine(), b);
  EXPECT_TRUE(in->EndOfFile());
}

// A line longer than the bound is passed over to its line end: the lines
// around it come as ReadLine gives them, wherever the bound, the chunks of
// the file and a CR LF fall.
TEST_F(Streams, ReadLineWithinPassesOverLongerLines) {
  constexpr size_t kBound = 70000;  // beyond one read of the file
  const std::string fits(kBound, 'a'), over(kBound + 1, 'b'), far(300000, 'c');
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;  // "-" for a line passed over
  };
  const std::vector<Case> cases = {
      {"a line of the bound is kept, one byte more is not", fits + "\r\n" + over + "\r\nx", {fits, "-", "x"}},
      {"a long line's CR LF split between two reads", far.substr(0, 131071) + "\r\nz", {"-", "z"}},
      {"several reads long, LF ends", "q\n" + far + "\nr\n", {"q", "-", "r"}},
      {"the last line without its end", "s\r" + far, {"s", "-"}},
      {"blank lines stay", "\r\n" + far + "\r\r\n", {"", "-", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutFile(Path("bound.txt"), c.text);
    auto in = FolderItem(Path("bound.txt")).OpenAsTextFile();
    std::vector<std::string> got;
    std::string_view line;
    while (!in->EndOfFile() && got.size() < 10)
      got.push_back(in->ReadLineWithin(kBound, &line) ? std::string(line) : std::string("-"));
    EXPECT_EQ(got, c.lines);
    EXPECT_TRUE(in->ReadLineWithin(kBound, &line));  // past the end: ""
    EXPECT_EQ(line, "");
  }
}

// Passing over a line holds no more of it than a read or two of the file.
TEST_F(Streams, ReadLineWithinHoldsLittleOfALongLine) {
  const std::string p = Path("sparse.txt");
  PutFile(p, "DUX2\r\n");
  const int64_t hole = int64_t{32} << 20;
  {
    const int fd = ::open(p.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "\r\nende\r\n", 8, hole), 8);  // 32 MiB of zero bytes before it
    ::close(fd);
  }
  detail::ResetTextInputBufferPeak();
  auto in = FolderItem(p).OpenAsTextFile();
  std::string_view line;
  ASSERT_TRUE(in->ReadLineWithin(64 * 1024, &line));
  EXPECT_EQ(line, "DUX2");
  EXPECT_FALSE(in->ReadLineWithin(64 * 1024, &line));
  ASSERT_TRUE(in->ReadLineWithin(64 * 1024, &line));
  EXPECT_EQ(line, "ende");
  EXPECT_TRUE(in->EndOfFile());
  EXPECT_LE(detail::TextInputBufferPeak(), size_t{256} * 1024);
}

TEST_F(Streams, ReadAllBytes) {
  static const char kText[] = "first\r\nsecond\rthird\n\xff\x00\r\n";
  const std::string text(kText, sizeof kText - 1);
  PutFile(Path("all"), text);
  auto in = FolderItem(Path("all")).OpenAsTextFile();
  EXPECT_EQ(in->ReadAll(), text);
  EXPECT_TRUE(in->EndOfFile());
  auto again = FolderItem(Path("all")).OpenAsTextFile();
  EXPECT_EQ(again->ReadLine(), "first");
  EXPECT_EQ(again->ReadAll(), text.substr(7));
}

TEST_F(Streams, LiveEndOfFileFollowsAppends) {
  const std::string p = Path("growing");
  PutFile(p, "one\r");
  auto in = FolderItem(p).OpenAsTextFile();
  EXPECT_EQ(in->ReadLine(), "one");
  EXPECT_TRUE(in->EndOfFile());
  auto out = FolderItem(p).AppendToTextFile();
  ASSERT_TRUE(out->Write("\ntwo"));  // the LF completes the earlier CR LF
  ASSERT_TRUE(out->Flush());
  EXPECT_FALSE(in->EndOfFile());
  EXPECT_EQ(in->ReadLine(), "two");
  EXPECT_TRUE(in->EndOfFile());
  ASSERT_TRUE(out->WriteLine(""));
  ASSERT_TRUE(out->WriteLine("three"));
  ASSERT_TRUE(out->Flush());
  EXPECT_FALSE(in->EndOfFile());
  EXPECT_EQ(in->ReadLine(), "");  // the rest of "two"'s line
  EXPECT_EQ(in->ReadLine(), "three");
  EXPECT_TRUE(in->EndOfFile());
  EXPECT_TRUE(out->Close());
}

TEST_F(Streams, TextOutput) {
  FolderItem f(Path("out.txt"));
  PutFile(f.AbsolutePath(), "old content");
  auto out = f.CreateTextFile();  // replaces
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->Write("a;"));
  EXPECT_TRUE(out->WriteLine("b"));
  EXPECT_EQ(FileBytes(f.AbsolutePath()), "");  // buffered
  EXPECT_TRUE(out->Flush());
  EXPECT_EQ(FileBytes(f.AbsolutePath()), "a;b\r\n");  // with the OS now
  EXPECT_TRUE(out->WriteLine(""));
  EXPECT_TRUE(out->Close());
  EXPECT_FALSE(out->Write("x"));  // closed
  EXPECT_TRUE(out->WriteError());
  EXPECT_EQ(FileBytes(f.AbsolutePath()), "a;b\r\n\r\n");
  auto app = f.AppendToTextFile();
  EXPECT_TRUE(app->WriteLine("c"));
  app->Close();
  EXPECT_EQ(FileBytes(f.AbsolutePath()), "a;b\r\n\r\nc\r\n");
}

// A text larger than the buffer reaches the file in pieces, whole and in
// order, also pieces longer than the buffer itself.
TEST_F(Streams, TextOutputInPieces) {
  detail::SetTextOutputBufferSize(16);
  FolderItem f(Path("pieces.txt"));
  auto out = f.CreateTextFile();
  detail::SetTextOutputBufferSize(0);
  ASSERT_NE(out, nullptr);
  std::string want;
  size_t seenGrowing = 0;
  for (int i = 0; i < 50; ++i) {
    const std::string line = std::string(static_cast<size_t>(i % 23), 'a' + static_cast<char>(i % 26)) + ";";
    ASSERT_TRUE(i % 5 == 0 ? out->Write(line) : out->WriteLine(line));
    want += line;
    if (i % 5 != 0) want += "\r\n";
    const std::string now = FileBytes(f.AbsolutePath());
    ASSERT_EQ(now, want.substr(0, now.size()));
    EXPECT_GE(now.size() + 16, want.size());  // at most a buffer behind
    if (now.size() > seenGrowing) seenGrowing = now.size();
  }
  EXPECT_GT(seenGrowing, 0u);
  EXPECT_TRUE(out->Close());
  EXPECT_EQ(FileBytes(f.AbsolutePath()), want);
}
