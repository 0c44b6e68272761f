#pragma once
// Internal to the runtime: the one UTF-8 character scanner that Len, Mid,
// InStr and the string fields of the binary stream share, and the one set of
// blanks that Trim removes and Val and IsNumeric skip.
#include <cstddef>
#include <cstdint>

namespace fw::detail {

// Space, TAB, CR, LF, VT and FF.
inline bool IsTrimmedBlank(char c) {
  // Most bytes lie above the blank: one comparison for them.
  return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || (c >= '\t' && c <= '\r'));
}

// Bytes of the character starting at p (avail > 0 bytes available): the length
// of a well-formed UTF-8 sequence (no overlong forms, no surrogates, at most
// U+10FFFF), otherwise 1, so an invalid byte counts as one character.
inline size_t Utf8CharLen(const unsigned char* p, size_t avail) {
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return 1;
  size_t need;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 1;
  }
  if (avail < need) return 1;
  if (p[1] < lo || p[1] > hi) return 1;
  for (size_t i = 2; i < need; ++i)
    if (p[i] < 0x80 || p[i] > 0xBF) return 1;
  return need;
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

}  // namespace fw::detail
