// The text rules: characters are UTF-8 code points, an invalid byte counts as one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <vector>

#include "platform/runtime/byte_search.h"
#include "platform/runtime/text.h"

using namespace fw;

namespace {
// "ä" is two bytes, "€" three, "𝄞" four; "\xff" and a lone "\x80" are invalid bytes.
const std::string kMixed = "a\xc3\xa4\xe2\x82\xac\xf0\x9d\x84\x9e\xff\x80z";  // 7 characters
}  // namespace

TEST(Text, Len) {
  struct Case { std::string s; int32_t len; } cases[] = {
      {"", 0}, {"abc", 3}, {"\xc3\xa4", 1}, {kMixed, 7},
      {"\xc3", 1},                  // truncated sequence
      {"\xe2\x82", 2},              // truncated 3-byte sequence: each byte alone
      {"\xc0\xaf", 2},              // overlong form
      {"\xed\xa0\x80", 3},          // surrogate
      {"\xf4\x90\x80\x80", 4},      // beyond U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(Len(c.s), c.len) << c.s;
}

TEST(Text, MidLeftRight) {
  struct Case { std::string s; int32_t start, count; std::string want; } cases[] = {
      {"abcdef", 2, 3, "bcd"},
      {"abcdef", 2, INT32_MAX, "bcdef"},
      {"abcdef", 0, 2, "ab"},        // start below 1 counts from 1
      {"abcdef", -5, 2, "ab"},
      {"abcdef", 7, 2, ""},          // past the end
      {"abcdef", 4, 100, "def"},
      {"abcdef", 2, 0, ""},
      {"abcdef", 2, -1, ""},         // count 0 or less gives ""
      {"", 1, 1, ""},
      {kMixed, 2, 3, "\xc3\xa4\xe2\x82\xac\xf0\x9d\x84\x9e"},
      {kMixed, 5, 2, "\xff\x80"},
      {kMixed, 7, 1, "z"},
  };
  for (const auto& c : cases) EXPECT_EQ(Mid(c.s, c.start, c.count), c.want) << c.s << " " << c.start << " " << c.count;
  EXPECT_EQ(Mid("abcdef", 3), "cdef");
  EXPECT_EQ(Mid(kMixed, 6), "\x80z");

  EXPECT_EQ(Left("abc", 2), "ab");
  EXPECT_EQ(Left("abc", 5), "abc");
  EXPECT_EQ(Left("abc", 0), "");
  EXPECT_EQ(Left("abc", -1), "");
  EXPECT_EQ(Left(kMixed, 2), "a\xc3\xa4");
  EXPECT_EQ(Right("abc", 2), "bc");
  EXPECT_EQ(Right("abc", 9), "abc");
  EXPECT_EQ(Right("abc", 0), "");
  EXPECT_EQ(Right(kMixed, 2), "\x80z");
}

TEST(Text, InStr) {
  struct Case { int32_t start; std::string s, find; int32_t want; } cases[] = {
      {1, "12.5 nT", " ", 5},
      {1, "abcabc", "c", 3},
      {4, "abcabc", "c", 6},
      {7, "abcabc", "c", 0},         // start past the end
      {0, "abcabc", "a", 1},         // start below 1
      {-3, "abcabc", "b", 2},
      {1, "abc", "", 0},             // empty find is found nowhere
      {1, "", "", 0},
      {1, "", "a", 0},
      {1, "Abc", "a", 0},            // case-sensitive
      {1, "abc", "abcd", 0},
      {1, kMixed, "z", 7},           // positions in characters, not bytes
      {1, kMixed, "\xe2\x82\xac", 3},
      {4, kMixed, "\xe2\x82\xac", 0},
      {1, kMixed, "\x80", 6},        // a lone invalid byte is a character
      {1, "\xe2\x82\xac", "\x82", 0},  // never inside a character
      {1, "\xe2\x82\xac\x82", "\x82", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(InStr(c.start, c.s, c.find), c.want) << c.s << " / " << c.find << " @" << c.start;
  EXPECT_EQ(InStr("x=1*", "*"), 4);
}

// kMixed's bytes: a | c3 a4 | e2 82 ac | f0 9d 84 9e | ff | 80 | z
TEST(Text, CharCutBefore) {
  struct Case { std::string s; size_t at, want; } cases[] = {
      {kMixed, 0, 0}, {kMixed, 1, 1}, {kMixed, 2, 1}, {kMixed, 3, 3},
      {kMixed, 4, 3}, {kMixed, 5, 3}, {kMixed, 6, 6},
      {kMixed, 7, 6}, {kMixed, 8, 6}, {kMixed, 9, 6}, {kMixed, 10, 10},
      {kMixed, 11, 11}, {kMixed, 12, 12}, {kMixed, 13, 13},  // invalid bytes are characters of their own
      {"x\xe2\x82", 3, 1},        // a sequence whose last byte has not come yet
      {"x\xe2\x82", 2, 1},
      {"x\xc3", 2, 1},
      {"\xc3\xa4", 2, 2},
      {"x\xe2" "A", 2, 2},        // a lead byte not followed by its sequence
      {"\xc0\xaf", 1, 1},         // overlong form: two invalid bytes
      {"\xed\xa0\x80", 1, 1},     // surrogate
      {"\x80\x80\x80\x80", 3, 3}, // stray continuation bytes
  };
  for (const auto& c : cases) EXPECT_EQ(CharCutBefore(c.s, c.at), c.want) << c.s << " @" << c.at;
}

TEST(Text, Trim) {
  struct Case { std::string s, want; } cases[] = {
      {"", ""}, {"   ", ""}, {" a b ", "a b"}, {"\t\r\n\v\fx\f\v\n\r\t", "x"},
      {"\xc2\xa0x", "\xc2\xa0x"},  // only the ASCII blanks go
      {"x\x01", "x\x01"},
  };
  for (const auto& c : cases) EXPECT_EQ(Trim(c.s), c.want);
}

TEST(Text, Chr) {
  EXPECT_EQ(Chr(13), "\r");
  EXPECT_EQ(Chr(10), "\n");
  EXPECT_EQ(Chr(0), std::string(1, '\0'));
  EXPECT_EQ(Chr(0xB5), "\xc2\xb5");
  EXPECT_EQ(Chr(0x20AC), "\xe2\x82\xac");
  EXPECT_EQ(Chr(0x1D11E), "\xf0\x9d\x84\x9e");
  EXPECT_EQ(Chr(-1), "");
  EXPECT_EQ(Chr(0xD800), "");
  EXPECT_EQ(Chr(0x110000), "");
}

TEST(Text, DecodeForDisplay) {
  EXPECT_EQ(DecodeForDisplay("\xc2\xb5T"), "\xc2\xb5T");
  EXPECT_EQ(DecodeForDisplay("\xb5T"), "\xc2\xb5T");  // Latin-1 micro sign
  EXPECT_EQ(DecodeForDisplay("a\xff"), "a\xc3\xbf");
  EXPECT_EQ(DecodeForDisplay(""), "");
}

// The searches by words of eight bytes give what a byte-wise search gives:
// at every place of a word, with neighbours that differ from the byte sought
// by one (a borrow between bytes must not count), past the start, and from a
// start past the end (up to npos, where a block's end would wrap around).
TEST(ByteSearch, AgreesWithAByteWiseSearch) {
  constexpr size_t npos = std::string::npos;
  const std::string fill = std::string("ab") + '\x0b' + '\x0e' + '\x0c' + '\x3a' + '\x3c' + "\x80\xff";
  for (size_t len = 0; len < 24; ++len) {
    for (size_t at = 0; at <= len; ++at) {
      std::string s;
      for (size_t i = 0; i < len; ++i) s += fill[i % fill.size()];
      if (at < len) s[at] = ';';
      if (at + 3 < len) s[at + 3] = '\n';
      std::vector<size_t> starts = {len + 1, len + 8, len + 16, npos - 16, npos - 15, npos - 8, npos - 1, npos};
      for (size_t from = 0; from <= len; ++from) starts.push_back(from);
      for (size_t from : starts) {
        SCOPED_TRACE(std::to_string(len) + "/" + std::to_string(at) + "/" + std::to_string(from));
        EXPECT_EQ(fw::FindByte(s, ';', from), s.find(';', from));
        EXPECT_EQ(fw::FindEitherByte(s, ';', '\n', from), s.find_first_of(";\n", from));
      }
      EXPECT_EQ(fw::CountByte(s, ';'), static_cast<size_t>(std::count(s.begin(), s.end(), ';')));
      EXPECT_EQ(fw::CountByte(s, '\x0c'), static_cast<size_t>(std::count(s.begin(), s.end(), '\x0c')));
    }
  }
}

// The masks of a short text mark the places a byte-wise look finds, at every
// length up to 64 bytes.
TEST(ByteSearch, MasksMarkWhatAByteWiseLookFinds) {
  const std::string fill = std::string("a;b(") + '\x0b' + ')' + '\x3a' + "\x80;\xff";
  for (size_t len = 0; len <= 64; ++len) {
    std::string s;
    for (size_t i = 0; i < len; ++i) s += fill[(i * 7 + len) % fill.size()];
    const std::array<uint64_t, 3> masks = fw::ByteMasks<3>(s, {';', '(', '\xff'});
    for (size_t j = 0; j < 3; ++j) {
      uint64_t expected = 0;
      for (size_t i = 0; i < len; ++i) expected |= uint64_t{s[i] == ";(\xff"[j]} << i;
      EXPECT_EQ(masks[j], expected) << len << "/" << j;
    }
  }
}
