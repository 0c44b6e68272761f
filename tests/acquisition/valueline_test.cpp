#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "acquisition/ReceiveBuffer.h"
#include "acquisition/ValueLine.h"

using acquisition::ReceiveBuffer;
using acquisition::ValueOfLine;

namespace {

struct LineCase {
  const char* line;
  bool gives;
  double value;
};

// The worked lines of the line protocol, and the edges around them.
TEST(ValueLine, WorkedLinesAndEdges) {
  const std::vector<LineCase> cases = {
      {"12.34 nT", true, 12.34},
      {"-0.56 \xC2\xB5T", true, -0.56},  // µT in UTF-8
      {"-0.56 \xB5T", true, -0.56},      // µT in Latin-1: one invalid byte is one character
      {"1000000 nT", false, 0},           // the plain form stays below 1,000,000
      {"999999.9 nT", true, 999999.9},
      // The limit holds for the value as stored: 999999.99 and 999999.97
      // would be stored as 1000000; 999999.94 as the float32 below it.
      {"999999.99 nT", false, 0},
      {"999999.97 nT", false, 0},
      {"999999.94 nT", true, 999999.94},
      {"-1e300 nT", false, 0},            // beyond what a float32 can hold
      {"1e39  nT", false, 0},
      {"-5000000 nT", true, -5000000},    // negative values of any size pass
      {"12.34  nT", true, 12.34},         // further blank: no limit
      {"12.34 X nT", true, 12.34},
      {"1000000  nT", true, 1000000},
      {"5 abcT", false, 0},               // no further blank
      {"ERROR", false, 0},
      {"", false, 0},
      {"nT", false, 0},
      {"12.345", true, 12},               // loses its last three characters: "12."
      {"1,5 nT", true, 1.5},              // decimal comma
      {"abc nT", false, 0},
      {"12.34 nt", true, 12.34},          // no "T": the plain case, unit not read
      {"T12 34 5", false, 0},             // pT 1, pS 4: plain; "T12 3" is not numeric
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto v = ValueOfLine(c.line);
    ASSERT_EQ(v.has_value(), c.gives);
    if (c.gives) {
      EXPECT_DOUBLE_EQ(*v, c.value);
    }
  }
  EXPECT_LT(static_cast<float>(*ValueOfLine("999999.94 nT")), 1000000.0f);
}

std::vector<std::string> FeedAll(ReceiveBuffer& buffer, const std::vector<std::string>& chunks) {
  std::vector<std::string> lines;
  for (const auto& chunk : chunks)
    buffer.Feed(chunk, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

TEST(ReceiveBuffer, SplitsOnCrLfOnly) {
  ReceiveBuffer buffer;
  const auto lines = FeedAll(buffer, {"12.3", "4 nT\r", "\n1 nT\r\n2 nT\r\n", "a\rb\nc", "\r\n", "\r\n", "tail"});
  EXPECT_EQ(lines, (std::vector<std::string>{"12.34 nT", "1 nT", "2 nT", "a\rb\nc", "", }));
  EXPECT_EQ(buffer.Pending(), "tail");
  buffer.Clear();
  EXPECT_EQ(buffer.Pending(), "");
  EXPECT_EQ(FeedAll(buffer, {"5 nT\r\n"}), (std::vector<std::string>{"5 nT"}));
}

// A line longer than the cap is no value line, however it arrives: it is
// dropped up to its CR LF, the next line is taken, and the waiting text stays
// within the cap.
TEST(ReceiveBuffer, DropsALineLongerThanTheCap) {
  const std::string longLine = "-" + std::string(ReceiveBuffer::kCap, '0') + "5 nT\r\n";
  const std::string atCap(ReceiveBuffer::kCap, '1');
  struct Case {
    const char* what;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"in one chunk", {"1 nT\r\n" + longLine + "2 nT\r\n"}, {"1 nT", "2 nT"}},
      {"in pieces", {"1 nT\r\n-", std::string(ReceiveBuffer::kCap / 2, '0'), std::string(ReceiveBuffer::kCap, '0'),
                     "5 nT\r", "\n2 nT\r\n"}, {"1 nT", "2 nT"}},
      {"its CR LF split after the cap", {std::string(ReceiveBuffer::kCap + 5, '0') + "\r", "\n2 nT\r\n"}, {"2 nT"}},
      {"a CR alone inside it", {std::string(ReceiveBuffer::kCap + 5, '0') + "\r", "3 nT\r\n2 nT\r\n"}, {"2 nT"}},
      {"exactly the cap is still a line", {atCap, "\r", "\n2 nT\r\n"}, {atCap, "2 nT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReceiveBuffer buffer;
    std::vector<std::string> lines;
    for (const std::string& chunk : c.chunks) {
      buffer.Feed(chunk, [&](std::string_view line) { lines.emplace_back(line); });
      EXPECT_LE(buffer.Pending().size(), ReceiveBuffer::kCap + 1);
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_TRUE(buffer.AtLineStart());
  }
}

// Bytes that went by unseen (thrown away at Start, or read at Stop): only a
// line that begins after them is handed out, and nothing of the one they
// ended in.
TEST(ReceiveBuffer, TakesOnlyLinesBegunAfterDiscardedBytes) {
  struct Case {
    const char* before;  // what was fed earlier
    int64_t count;       // bytes discarded
    const char* tail;    // the last of them
    const char* after;   // what comes next
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", 0, "", "5 nT\r\n6 nT\r\n", {"5 nT", "6 nT"}},          // a silent meter
      {"", 12, "\r\n", "5 nT\r\n", {"5 nT"}},                       // whole lines thrown away
      {"", 12, " -", "5 nT\r\n6 nT\r\n", {"6 nT"}},                 // a line's beginning thrown away
      {"", 12, "T\r", "\n5 nT\r\n", {"5 nT"}},                      // its LF still to come
      {"", 12, "T\r", "5 nT\r\n6 nT\r\n", {"6 nT"}},               // a CR alone ends no line
      {"-12", 0, "", "34.5 nT\r\n-1234.5 nT\r\n", {"-1234.5 nT"}},  // a line seen begun earlier
      {"-12", 2, "34", ".5 nT\r\n-1234.5 nT\r\n", {"-1234.5 nT"}},
      {"-1234.5 nT\r", 1, "\n", "7 nT\r\n", {"7 nT"}},                // the CR seen earlier
      {"-1234.5 nT\r", 0, "", "\n7 nT\r\n", {"7 nT"}},
      {"1 nT\r", 5, "\r\n", "7 nT\r\n", {"7 nT"}},                   // the earlier text says nothing then
      {"1 nT\r", 3, "nT", "\r\n7 nT\r\n", {"7 nT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + "|" + c.tail + "|" + c.after);
    ReceiveBuffer buffer;
    std::vector<std::string> lines;
    auto take = [&](std::string_view line) { lines.emplace_back(line); };
    buffer.Feed(c.before, take);
    buffer.Discarded(c.count, c.tail);
    for (char byte : std::string(c.after)) buffer.Feed(std::string_view(&byte, 1), take);
    EXPECT_EQ(lines, c.lines);
  }
}

// The meter's text in pieces of every size, cut anywhere (inside a CR LF,
// a few bytes around each 64 KiB mark, around the cap): the lines handed out
// are those of a plain split at CR LF, but for the lines longer than the cap.
TEST(ReceiveBuffer, PiecesGiveTheLinesOfAPlainSplit) {
  std::mt19937 rng(11);
  for (int round = 0; round < 20; ++round) {
    std::string text;
    while (text.size() < 300000) {
      // Lines about as long as the cap, and short ones with lone CRs and LFs.
      const bool nearCap = rng() % 8 == 0;
      const size_t len = nearCap ? ReceiveBuffer::kCap - 2 + rng() % 5 : rng() % 40;
      for (size_t i = 0; i < len; ++i) text += "0123456789 nT.-\r\n"[rng() % (nearCap ? 15 : 17)];
      text += "\r\n";
    }
    std::vector<std::string> want;
    size_t start = 0;
    // Cuts at random, between the CR and the LF of many a line end, and at
    // every place around the 64 KiB marks.
    std::vector<size_t> cuts;
    for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
      if (at - start <= ReceiveBuffer::kCap) want.push_back(text.substr(start, at - start));
      if (rng() % 4 == 0) cuts.push_back(at + 1);
    }
    for (size_t at = 0; at < text.size(); at += 1 + rng() % (rng() % 200 ? 20 : 70000)) cuts.push_back(at);
    for (size_t k = 1; k * 65536 + 3 < text.size(); ++k)
      for (int shift = -3; shift <= 3; ++shift) cuts.push_back(k * 65536 + static_cast<size_t>(shift));
    cuts.push_back(text.size());
    std::sort(cuts.begin(), cuts.end());

    ReceiveBuffer buffer;
    std::vector<std::string> got;
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
      buffer.Feed(std::string_view(text).substr(cuts[i], cuts[i + 1] - cuts[i]),
                  [&](std::string_view line) { got.emplace_back(line); });
    ASSERT_EQ(got, want) << "round " << round;
    EXPECT_TRUE(buffer.AtLineStart());
  }
}

}  // namespace
