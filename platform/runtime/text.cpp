// Character counting and cutting of UTF-8 text.
#include "platform/runtime/text.h"

#include "platform/runtime/utf8.h"

namespace fw {

using detail::Utf8Advance;
using detail::Utf8CharLen;

int32_t Len(std::string_view s) {
  int32_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) i += Utf8CharLen(s.data() + i, s.size() - i);
  return n;
}

String Mid(std::string_view s, int32_t start, int32_t count) {
  if (count <= 0) return String();
  if (start < 1) start = 1;
  const size_t from = Utf8Advance(s.data(), s.size(), int64_t{start} - 1);
  const size_t to = from + Utf8Advance(s.data() + from, s.size() - from, count);
  return String(s.substr(from, to - from));
}

String Left(std::string_view s, int32_t count) { return Mid(s, 1, count); }

String Right(std::string_view s, int32_t count) {
  if (count <= 0) return String();
  const int32_t len = Len(s);
  if (count >= len) return String(s);
  return Mid(s, len - count + 1, count);
}

int32_t InStr(int32_t start, std::string_view s, std::string_view find) {
  if (find.empty()) return 0;
  if (start < 1) start = 1;
  size_t at = Utf8Advance(s.data(), s.size(), int64_t{start} - 1);  // a character boundary
  int32_t charPos = start;  // the character that begins at `at`
  if (at >= s.size()) return 0;
  for (;;) {
    const size_t hit = s.find(find, at);
    if (hit == std::string_view::npos) return 0;
    // Walk character boundaries up to the hit; a hit inside a character
    // (possible only with invalid bytes in find) does not count.
    while (at < hit) {
      at += Utf8CharLen(s.data() + at, s.size() - at);
      ++charPos;
    }
    if (at == hit) return charPos;
    if (at >= s.size()) return 0;
  }
}

int32_t InStr(std::string_view s, std::string_view find) { return InStr(1, s, find); }

String Trim(std::string_view s) { return String(TrimView(s)); }

namespace {
void AppendCodePoint(String& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}
}  // namespace

String Chr(int32_t c) {
  // No character for negative numbers, surrogates or beyond U+10FFFF.
  if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return String();
  String out;
  AppendCodePoint(out, static_cast<uint32_t>(c));
  return out;
}

String DecodeForDisplay(std::string_view bytes) {
  String out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const size_t n = Utf8CharLen(bytes.data() + i, bytes.size() - i);
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (n == 1 && b >= 0x80)
      AppendCodePoint(out, b);  // an invalid byte shown as its Latin-1 character
    else
      out.append(bytes.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace fw
