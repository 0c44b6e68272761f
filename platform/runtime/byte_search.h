#pragma once
// Searching short texts for one or two bytes, eight bytes at a time: for the
// few bytes of a line or a record a library search call costs more than the
// search itself.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace fw {

namespace detail {

inline constexpr uint64_t kByteOnes = 0x0101010101010101ULL;
inline constexpr uint64_t kByteHighs = 0x8080808080808080ULL;

// High bit of every byte of w that equals c. Bits above the lowest one may
// also be set by the borrow: only the lowest counts.
inline uint64_t BytesEqual(uint64_t w, char c) {
  const uint64_t x = w ^ (kByteOnes * static_cast<unsigned char>(c));
  return (x - kByteOnes) & ~x & kByteHighs;
}

// Exactly the bytes of w that equal c, each marked by its high bit.
inline uint64_t BytesEqualExact(uint64_t w, char c) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  const uint64_t x = w ^ (kByteOnes * static_cast<unsigned char>(c));
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// hit marks at least the lowest wanted byte of a word, exact marks exactly
// the wanted bytes.
template <class Hit, class Exact>
[[gnu::always_inline]] inline size_t FindBytes(std::string_view s, size_t from, Hit hit, Exact exact, char a, char b) {
  const char* d = s.data();
  const size_t n = s.size();
  if constexpr (std::endian::native == std::endian::little) {
    for (; from + 8 <= n; from += 8) {
      uint64_t w;
      std::memcpy(&w, d + from, 8);
      if (const uint64_t h = hit(w)) return from + static_cast<size_t>(std::countr_zero(h) >> 3);
    }
    // Fewer than eight bytes left: the text's last word, read once, with the
    // bytes before `from` masked off (a field or a record is that short).
    if (from < n && n >= 8) {
      uint64_t w;
      std::memcpy(&w, d + n - 8, 8);
      const size_t skip = from - (n - 8);  // 1 .. 7
      const uint64_t h = exact(w) & (~uint64_t{0} << (8 * skip));
      return h ? n - 8 + static_cast<size_t>(std::countr_zero(h) >> 3) : std::string_view::npos;
    }
  }
  for (; from < n; ++from)
    if (d[from] == a || d[from] == b) return from;
  return std::string_view::npos;
}

}  // namespace detail

// How often c occurs in s.
inline size_t CountByte(std::string_view s, char c) {
  const char* d = s.data();
  const size_t n = s.size();
  size_t i = 0, count = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, d + i, 8);
      // One high bit per equal byte: their sum in the top byte, with no
      // popcount instruction to rely on.
      count += static_cast<size_t>(((detail::BytesEqualExact(w, c) >> 7) * detail::kByteOnes) >> 56);
    }
    // The rest as the text's last word, the bytes counted already masked off.
    if (i < n && n >= 8) {
      uint64_t w;
      std::memcpy(&w, d + n - 8, 8);
      const uint64_t h = detail::BytesEqualExact(w, c) & (~uint64_t{0} << (8 * (i - (n - 8))));
      return count + static_cast<size_t>(((h >> 7) * detail::kByteOnes) >> 56);
    }
  }
  for (; i < n; ++i) count += d[i] == c;
  return count;
}

// Position of the first c in s at or after from; npos when there is none.
inline size_t FindByte(std::string_view s, char c, size_t from = 0) {
  return detail::FindBytes(
      s, from, [c](uint64_t w) { return detail::BytesEqual(w, c); },
      [c](uint64_t w) { return detail::BytesEqualExact(w, c); }, c, c);
}

// Position of the first a or b in s at or after from; npos when there is none.
inline size_t FindEitherByte(std::string_view s, char a, char b, size_t from = 0) {
  return detail::FindBytes(
      s, from, [a, b](uint64_t w) { return detail::BytesEqual(w, a) | detail::BytesEqual(w, b); },
      [a, b](uint64_t w) { return detail::BytesEqualExact(w, a) | detail::BytesEqualExact(w, b); }, a, b);
}

}  // namespace fw
