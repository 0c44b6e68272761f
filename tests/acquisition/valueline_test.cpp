#include <gtest/gtest.h>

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
      {"999999.99 nT", true, 999999.99},  // the limit is tested before the float32 conversion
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
  // 999999.99 is stored as the float32 value 1000000.0.
  EXPECT_EQ(static_cast<float>(*ValueOfLine("999999.99 nT")), 1000000.0f);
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

TEST(ReceiveBuffer, CapsTextWithoutLineEnd) {
  ReceiveBuffer buffer;
  const std::string junk(ReceiveBuffer::kCap, 'x');
  EXPECT_TRUE(FeedAll(buffer, {junk, junk, "yz"}).empty());
  EXPECT_EQ(buffer.Pending().size(), ReceiveBuffer::kCap);
  EXPECT_EQ(buffer.Pending().substr(ReceiveBuffer::kCap - 3), "xyz");  // the newest text stays
  // A CR at the end of the waiting text still pairs with the LF of the next chunk.
  const auto lines = FeedAll(buffer, {"\r", "\n7 nT\r\n"});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "7 nT");
  EXPECT_EQ(buffer.Pending(), "");
}

}  // namespace
