#pragma once
// The digits of a rounded value, shared by the mask engine (format.cpp) and
// FormatMask's short way, which callers inline: the export formats every
// cell through it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fw::detail {

inline constexpr char kTwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Digits of u ending at end; answers the first one.
[[gnu::always_inline]] inline char* WriteDigits(uint64_t u, char* end) {
  while (u >= 100) {
    const size_t k = static_cast<size_t>(u % 100) * 2;
    u /= 100;
    *--end = kTwoDigits[k + 1];
    *--end = kTwoDigits[k];
  }
  if (u >= 10) {
    const size_t k = static_cast<size_t>(u) * 2;
    *--end = kTwoDigits[k + 1];
    *--end = kTwoDigits[k];
  } else {
    *--end = static_cast<char>('0' + u);
  }
  return end;
}

// a >= 0 times 10^decimals rounded to an integer as printf rounds the exact
// binary value (ties to even); false when the product is too large for it.
inline bool RoundToInteger(double a, int decimals, uint64_t& u) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double p = decimals <= 22 ? a * kPow10[decimals] : INFINITY;
  if (!(p < 4e15)) return false;
  // p and its rounding error (fma) are exact doubles, so the rounding of the
  // exact value is decided without printing it. Only a fraction of exactly
  // one half in p needs the error.
  // p >= 0: truncation is floor; through int64 the conversions are single
  // instructions.
  u = static_cast<uint64_t>(static_cast<int64_t>(p));
  const double f = p - static_cast<double>(static_cast<int64_t>(u));
  if (f > 0.5) {
    ++u;
  } else if (f == 0.5) {
    const double err = std::fma(a, kPow10[decimals], -p);
    if (err > 0 || (err == 0 && (u & 1) != 0)) ++u;
  }
  return true;
}

// |v| times 100 rounded as printf rounds: a float's value times 100 is exact
// in a double (24 + 5 significant bits), so rounding that product to an
// integer, ties to even, is printf's rounding of the exact value. False when
// it is too large for the integer path.
[[gnu::always_inline]] inline bool RoundHundredths(float v, uint64_t& u) {
  const double p = std::fabs(static_cast<double>(v) * 100.0);
  if (!(p < 4e15)) return false;
  // Below 2^52, adding and taking away 2^52 rounds to an integer in the
  // FPU's mode, nearest with ties to even.
  u = static_cast<uint64_t>(static_cast<int64_t>((p + 0x1p52) - 0x1p52));
  return true;
}

inline constexpr uint64_t kPow10Int[] = {1,           10,           100,           1000,
                                         10000,       100000,       1000000,       10000000,
                                         100000000,   1000000000,   10000000000,   100000000000,
                                         1000000000000, 10000000000000, 100000000000000, 1000000000000000};

inline constexpr int kPlainMaxDecimals = 15;

// The digits of q < 10^15 at o; answers their end. Values below 10000, the
// common ones, take a pair or two from the table without a loop.
[[gnu::always_inline]] inline char* WriteIntegerDigits(uint64_t q, char* o) {
  if (q < 100) {
    if (q < 10) {
      *o = static_cast<char>('0' + q);
      return o + 1;
    }
    std::memcpy(o, kTwoDigits + 2 * q, 2);
    return o + 2;
  }
  if (q < 10000) {
    const auto hi = static_cast<uint32_t>(q) / 100, lo = static_cast<uint32_t>(q) % 100;
    if (hi < 10) {
      *o++ = static_cast<char>('0' + hi);
    } else {
      std::memcpy(o, kTwoDigits + 2 * hi, 2);
      o += 2;
    }
    std::memcpy(o, kTwoDigits + 2 * lo, 2);
    return o + 2;
  }
  int n = 5;
  while (n < kPlainMaxDecimals && q >= kPow10Int[n]) ++n;
  WriteDigits(q, o + n);
  return o + n;
}

// Two decimals, the export's case, written forward without a local buffer:
// sign, integer digits, then ".dd", ".d" or nothing as trailing zeros fall.
// u < 4e15, so the text takes at most 18 bytes.
[[gnu::always_inline]] inline char* WriteTwoDecimals(bool negative, uint64_t u, char* o) {
  *o = '-';
  o += negative && u != 0;  // no "-0"
  size_t f;
  if (u <= UINT32_MAX) {  // the common size: 32-bit divisions are cheaper
    const auto u32 = static_cast<uint32_t>(u);
    const uint32_t q = u32 / 100;
    f = static_cast<size_t>(u32 - q * 100) * 2;
    o = WriteIntegerDigits(q, o);
  } else {
    f = static_cast<size_t>(u % 100) * 2;
    o = WriteIntegerDigits(u / 100, o);
  }
  if (f != 0) {
    o[0] = '.';
    o[1] = kTwoDigits[f];
    o[2] = kTwoDigits[f + 1];
    o += o[2] == '0' ? 2 : 3;
  }
  return o;
}

}  // namespace fw::detail
