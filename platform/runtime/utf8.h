#pragma once
// Internal to the runtime: the one UTF-8 character scanner that Len, Mid,
// InStr and the string fields of the binary stream share, and the one set of
// blanks that Trim removes and Val and IsNumeric skip.
#include <cstddef>
#include <cstdint>

#include <algorithm>

namespace fw::detail {

// Space, TAB, CR, LF, VT and FF.
inline bool IsTrimmedBlank(char c) {
  // Most bytes lie above the blank: one comparison for them.
  return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || (c >= '\t' && c <= '\r'));
}

// What a lead byte b0 (0x80 or above) asks of the bytes after it in a
// well-formed sequence (no overlong forms, no surrogates, at most U+10FFFF):
// their number and the allowed range of the first of them. need 1: b0
// begins no sequence.
struct Utf8Lead {
  size_t need;
  unsigned char lo, hi;
};
inline Utf8Lead Utf8LeadOf(unsigned char b0) {
  using B = unsigned char;
  if (b0 >= 0xC2 && b0 <= 0xDF) return {2, 0x80, 0xBF};
  if (b0 >= 0xE0 && b0 <= 0xEF) return {3, B(b0 == 0xE0 ? 0xA0 : 0x80), B(b0 == 0xED ? 0x9F : 0xBF)};
  if (b0 >= 0xF0 && b0 <= 0xF4) return {4, B(b0 == 0xF0 ? 0x90 : 0x80), B(b0 == 0xF4 ? 0x8F : 0xBF)};
  return {1, 0x80, 0xBF};
}

// Whether p[1, n) are what the lead byte p[0] asks for as the bytes after it
// (n at most its sequence's length).
inline bool Utf8FollowersFit(const unsigned char* p, size_t n, const Utf8Lead& lead) {
  if (n > 1 && (p[1] < lead.lo || p[1] > lead.hi)) return false;
  for (size_t i = 2; i < n; ++i)
    if (p[i] < 0x80 || p[i] > 0xBF) return false;
  return true;
}

// Bytes of the character starting at p (avail > 0 bytes available): the length
// of a well-formed UTF-8 sequence, otherwise 1, so an invalid byte counts as
// one character.
inline size_t Utf8SequenceLen(const unsigned char* p, size_t avail) {
  const Utf8Lead lead = Utf8LeadOf(p[0]);
  if (lead.need == 1 || avail < lead.need || !Utf8FollowersFit(p, lead.need, lead)) return 1;
  return lead.need;
}
inline size_t Utf8CharLen(const unsigned char* p, size_t avail) {
  // Most text is ASCII: one comparison for it.
  return p[0] < 0x80 ? 1 : Utf8SequenceLen(p, avail);
}

inline size_t Utf8CharLen(const char* s, size_t avail) {
  return Utf8CharLen(reinterpret_cast<const unsigned char*>(s), avail);
}

// Byte offset just past the first `chars` characters of s[0, n) (n when s has
// fewer characters).
inline size_t Utf8Advance(const char* s, size_t n, int64_t chars) {
  size_t i = 0;
  while (chars > 0 && i < n) {
    i += Utf8CharLen(s + i, n - i);
    --chars;
  }
  return i;
}

// Where s[0, n) can be cut before byte `at` (at <= n) without splitting a
// character: `at` itself, or the start of the well-formed sequence that byte
// `at` lies inside, counting a sequence whose last bytes lie beyond n as one.
inline size_t Utf8CutBefore(const char* s, size_t n, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  for (size_t back = 1; back <= 3 && back <= at; ++back) {
    const unsigned char b = p[at - back];
    if (b < 0x80) return at;
    if (b <= 0xBF) continue;  // a continuation byte: its lead lies further back
    const Utf8Lead lead = Utf8LeadOf(b);
    if (lead.need <= back) return at;  // that character ends before `at`
    const size_t present = std::min(lead.need, n - (at - back));
    return Utf8FollowersFit(p + at - back, present, lead) ? at - back : at;
  }
  return at;
}

}  // namespace fw::detail
