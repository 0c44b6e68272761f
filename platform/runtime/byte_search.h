#pragma once
// Searching short texts for one or two bytes, eight bytes at a time: for the
// few bytes of a line or a record a library search call costs more than the
// search itself.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  // A start at or past the end finds nothing; it must not reach the block
  // loops, whose from + 16 would wrap around near npos.
  if (from >= n) return std::string_view::npos;
#if defined(__SSE2__)
  // Sixteen bytes at a time while they last: a line end is most often found
  // in the first block.
  const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b);
  for (; from + 16 <= n; from += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + from));
    if (const int m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb))))
      return from + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(m)));
  }
#endif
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

// The high bits of the bytes of h (as BytesEqualExact marks them) as eight
// bits, byte i's as bit i.
inline uint64_t HighBitsPacked(uint64_t h) { return ((h >> 7) * 0x0102040810204080ULL) >> 56; }

}  // namespace detail

// Where each byte of cs stands in s, at most 64 bytes: bit i of a mask marks
// byte i. One pass for all of them, sixteen bytes at a time where SSE2 is
// there (every x86-64), else eight.
template <size_t N>
[[gnu::always_inline]] inline std::array<uint64_t, N> ByteMasks(std::string_view s, const std::array<char, N>& cs) {
  std::array<uint64_t, N> masks{};
  const char* d = s.data();
  const size_t n = s.size();
#if defined(__SSE2__)
  __m128i wanted[N];
#pragma GCC unroll 8
  for (size_t j = 0; j < N; ++j) wanted[j] = _mm_set1_epi8(cs[j]);
  auto add = [&](__m128i v, auto place) {
#pragma GCC unroll 8
    for (size_t j = 0; j < N; ++j)
      masks[j] |= place(static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted[j])))));
  };
  if (n >= 16) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16)
      add(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)), [i](uint64_t m) { return m << i; });
    // The last bytes as the text's last sixteen: the bytes seen twice give
    // the same bits again.
    if (i < n)
      add(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + n - 16)), [n](uint64_t m) { return m << (n - 16); });
    return masks;
  }
  if (n >= 8) {
    // The first eight bytes and the last eight, overlapping.
    uint64_t lo, hi;
    std::memcpy(&lo, d, 8);
    std::memcpy(&hi, d + n - 8, 8);
    add(_mm_set_epi64x(static_cast<int64_t>(hi), static_cast<int64_t>(lo)),
        [n](uint64_t m) { return (m & 0xFF) | ((m >> 8) << (n - 8)); });
    return masks;
  }
#else
  if constexpr (std::endian::native == std::endian::little) {
    if (n >= 8) {
      auto word = [&](size_t at) {
        uint64_t w;
        std::memcpy(&w, d + at, 8);
        for (size_t j = 0; j < N; ++j) masks[j] |= detail::HighBitsPacked(detail::BytesEqualExact(w, cs[j])) << at;
      };
      size_t i = 0;
      for (; i + 8 <= n; i += 8) word(i);
      // The last bytes as the text's last word: the bytes it shares with the
      // word before give the same bits again.
      if (i < n) word(n - 8);
      return masks;
    }
  }
#endif
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < N; ++j) masks[j] |= uint64_t{d[i] == cs[j]} << i;
  return masks;
}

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
[[gnu::always_inline]] inline size_t FindByte(std::string_view s, char c, size_t from = 0) {
  return detail::FindBytes(
      s, from, [c](uint64_t w) { return detail::BytesEqual(w, c); },
      [c](uint64_t w) { return detail::BytesEqualExact(w, c); }, c, c);
}

// Position of the first a or b in s at or after from; npos when there is none.
[[gnu::always_inline]] inline size_t FindEitherByte(std::string_view s, char a, char b, size_t from = 0) {
  return detail::FindBytes(
      s, from, [a, b](uint64_t w) { return detail::BytesEqual(w, a) | detail::BytesEqual(w, b); },
      [a, b](uint64_t w) { return detail::BytesEqualExact(w, a) | detail::BytesEqualExact(w, b); }, a, b);
}

}  // namespace fw
