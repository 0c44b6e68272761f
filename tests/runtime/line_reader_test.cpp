// The text reader against a plain split of the same bytes: every way of
// reading lines, in any order, gives the lines the split gives, wherever the
// reads of the file and the line ends fall.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/files.h"
#include "tests/support/temp_folder.h"

using namespace fw;

namespace {

constexpr size_t kChunk = 64 * 1024;  // one read of a plain file

// CR LF, CR and LF each end a line; a final line end gives no extra line.
struct ReferenceLine {
  size_t start, end;  // the text, without its line end
};

std::vector<ReferenceLine> SplitLines(const std::string& text) {
  std::vector<ReferenceLine> lines;
  size_t i = 0;
  while (i < text.size()) {
    size_t e = i;
    while (e < text.size() && text[e] != '\r' && text[e] != '\n') ++e;
    lines.push_back({i, e});
    if (e == text.size()) break;
    i = e + 1;
    if (text[e] == '\r' && i < text.size() && text[i] == '\n') ++i;
  }
  return lines;
}

// A text of lines of every length (empty, short, around one read, several
// reads), ended by CR LF, LF or CR, with `mark` written at k·64 KiB + shift
// for k = 1 … 4.
std::string GenerateText(std::mt19937& rng, const std::string& mark, int shift) {
  static const char* const kEnds[] = {"\r\n", "\n", "\r"};
  std::string text;
  const size_t size = 4 * kChunk + 20000;
  while (text.size() < size) {
    size_t len;
    switch (rng() % 40) {
      case 0: case 1: case 2: len = 0; break;
      case 3: len = 60000 + rng() % 12000; break;   // about one read
      case 4: len = 130000 + rng() % 10000; break;  // over two reads
      default: len = rng() % 300;
    }
    for (size_t i = 0; i < len; ++i) text += static_cast<char>('a' + rng() % 26);
    text += kEnds[rng() % 3];
  }
  for (size_t k = 1; k <= 4; ++k) text.replace(k * kChunk + static_cast<size_t>(shift), mark.size(), mark);
  return text;
}

// Lines can be long: a difference is told by its sizes and its first byte.
testing::AssertionResult SameText(std::string_view got, std::string_view want) {
  if (got == want) return testing::AssertionSuccess();
  const auto first = std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin();
  return testing::AssertionFailure() << "got " << got.size() << " bytes, want " << want.size()
                                     << ", first difference at byte " << first;
}

// The reader's answers for one text, checked call by call.
class Differential {
 public:
  Differential(const std::string& text, TextInputStream& in) : text_(text), lines_(SplitLines(text)), in_(in) {}

  // Random calls until every line is read; a fatal failure at the first
  // answer that differs.
  void Run(std::mt19937& rng) {
    static const size_t kBounds[] = {0, 1, 100, kChunk - 1, kChunk, kChunk + 1, 70000, 135000};
    for (int calls = 0; !testing::Test::HasFatalFailure(); ++calls) {
      ASSERT_LT(calls, 100000) << "the reader never reached the end";
      const size_t left = lines_.size() - next_;
      std::string_view line;
      switch (rng() % 7) {
        case 0: ASSERT_TRUE(SameText(in_.ReadLine(), Expected())) << At(); break;
        case 1: ASSERT_TRUE(SameText(in_.ReadLineView(), Expected())) << At(); break;
        case 2:
        case 3: {
          const size_t bound = kBounds[rng() % std::size(kBounds)];
          const std::string want = Expected();
          const bool fits = left == 0 || want.size() <= bound;
          ASSERT_EQ(in_.ReadLineWithin(bound, &line), fits) << At() << " bound " << bound;
          ASSERT_TRUE(SameText(line, fits ? want : "")) << At() << " bound " << bound;
          break;
        }
        case 4: {
          const std::string want = Expected();
          ASSERT_EQ(in_.NextLineView(&line), left > 0) << At();
          if (left > 0) {
            ASSERT_TRUE(SameText(line, want)) << At();
          }
          break;
        }
        case 5: ASSERT_EQ(in_.EndOfFile(), left == 0) << At(); break;
        case 6:
          if (rng() % 50 != 0) break;  // the rest at once, now and then
          ASSERT_TRUE(SameText(in_.ReadAll(), std::string_view(text_).substr(left ? lines_[next_].start : text_.size()))) << At();
          next_ = lines_.size();
          break;
      }
      if (left == 0) {
        ASSERT_TRUE(in_.EndOfFile());
        return;
      }
    }
  }

 private:
  // The next line of the split, and the split moves past it; "" at the end.
  std::string Expected() {
    if (next_ == lines_.size()) return "";
    const ReferenceLine& l = lines_[next_++];
    return text_.substr(l.start, l.end - l.start);
  }
  std::string At() const { return "line " + std::to_string(next_) + " of " + std::to_string(lines_.size()); }

  const std::string& text_;
  const std::vector<ReferenceLine> lines_;
  TextInputStream& in_;
  size_t next_ = 0;
};

// Writes the text into a pipe in pieces of random size, so the reader's
// reads come short and end anywhere.
class PipeFeeder {
 public:
  PipeFeeder(const std::string& text, uint32_t seed) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    readEnd_ = fds[0];
    writer_ = std::thread([text, seed, fd = fds[1]] {
      std::mt19937 rng(seed);
      for (size_t at = 0; at < text.size();) {
        const size_t piece = std::min(text.size() - at, size_t{1} + rng() % (rng() % 2 ? 70 : 70000));
        const ssize_t r = ::write(fd, text.data() + at, piece);
        if (r <= 0) break;  // the reader went away (a failed test)
        at += static_cast<size_t>(r);
      }
      ::close(fd);
    });
  }
  ~PipeFeeder() {
    if (readEnd_ >= 0) ::close(readEnd_);
    if (writer_.joinable()) writer_.join();
  }
  std::string Path() const { return "/dev/fd/" + std::to_string(readEnd_); }
  bool Ok() const { return readEnd_ >= 0; }

 private:
  int readEnd_ = -1;
  std::thread writer_;
};

}  // namespace

// For every mark (CR LF, LF, lone CR, NUL) at every place from three bytes
// before a read's edge to three after, the text read from a plain file and
// from a pipe, in several orders of calls.
TEST(LineReader, AgreesWithAPlainSplitAtEveryEdge) {
  IgnoreWriteSignals();  // a failed test closes the pipe under its writer
  TempFolder dir;
  const std::string path = dir.path() + "/lines.txt";
  const struct {
    const char* name;
    std::string bytes;
  } marks[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}, {"NUL", std::string(1, '\0')}};
  uint32_t seed = 0;
  for (const auto& [name, mark] : marks) {
    for (int shift = -3; shift <= 3; ++shift) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(shift) + " from each edge");
      std::mt19937 rng(++seed);
      const std::string text = GenerateText(rng, mark, shift);
      std::ofstream(path, std::ios::binary) << text;
      for (int order = 0; order < 3; ++order) {
        auto in = FolderItem(path).OpenAsTextFile();
        ASSERT_NE(in, nullptr);
        Differential(text, *in).Run(rng);
        ASSERT_FALSE(HasFatalFailure()) << "plain file, order " << order;
      }
      PipeFeeder feeder(text, static_cast<uint32_t>(rng()));
      ASSERT_TRUE(feeder.Ok());
      auto in = FolderItem(feeder.Path()).OpenAsTextFile();
      ASSERT_NE(in, nullptr);
      Differential(text, *in).Run(rng);
      ASSERT_FALSE(HasFatalFailure()) << "pipe";
    }
  }
}

// The smallest case of a line end split by a read: the CR last in the
// second read, the LF first in the third, the next line read at once.
TEST(LineReader, CrLfAcrossTheSecondReadsEdge) {
  TempFolder dir;
  const std::string path = dir.path() + "/edge.txt";
  std::ofstream(path, std::ios::binary) << std::string(2 * kChunk - 1, 'a') << "\r\nb\r\nc\r\n";
  auto in = FolderItem(path).OpenAsTextFile();
  EXPECT_EQ(in->ReadLine().size(), 2 * kChunk - 1);
  EXPECT_EQ(in->ReadLine(), "b");
  EXPECT_EQ(in->ReadLine(), "c");
  EXPECT_TRUE(in->EndOfFile());
}
