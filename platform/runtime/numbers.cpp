// Number rules: CInt, Str, Val, IsNumeric. No locale and no iostreams, so the
// decimal mark is the same on every machine and the functions stay fast.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/runtime/text.h"
#include "platform/runtime/utf8.h"

namespace fw {

int32_t CInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  double r = std::floor(v);
  const double frac = v - r;  // exact for |v| < 2^31
  if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

double Ceil(double v) { return std::ceil(v); }
double Abs(double v) { return std::fabs(v); }
bool FitsInSingle(double v) { return std::fabs(v) <= std::numeric_limits<float>::max(); }

String StrInt64(int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return String(buf, r.ptr);
}

String Str(int32_t v) { return StrInt64(v); }

String Str(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  if (std::fabs(v) < 1e15 && v == std::trunc(v)) return StrInt64(static_cast<int64_t>(v));
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
  return String(buf, r.ptr);
}

// Widened first, so 12.34f shows as "12.34" through its 7 significant digits.
String Str(float v) { return Str(static_cast<double>(v)); }

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The extent of a number at the start of s: [sign] digits [mark digits]
// [e|E [sign] digits]. An exponent without digits is not part of it.
struct NumberScan {
  size_t end = 0;           // just past the number
  size_t mantissaEnd = 0;   // just past the digits and mark
  size_t markAt = std::string_view::npos;  // position of "." or ","
  bool digits = false;      // at least one mantissa digit
  bool negative = false;
  size_t first = 0;         // first character after the sign
};

NumberScan ScanNumber(std::string_view s) {
  NumberScan n;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) n.negative = s[i++] == '-';
  n.first = i;
  for (; i < s.size(); ++i) {
    if (IsDigit(s[i])) {
      n.digits = true;
    } else if ((s[i] == '.' || s[i] == ',') && n.markAt == std::string_view::npos) {
      n.markAt = i;
    } else {
      break;
    }
  }
  n.mantissaEnd = n.end = i;
  if (n.digits && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      n.end = j;
    }
  }
  return n;
}

// Decimal magnitude of a number that from_chars found out of range: positive
// means too large (infinity), otherwise too small (zero).
bool Overflows(std::string_view body, const NumberScan& n) {
  int64_t mag = 0;
  size_t i = 0;
  const size_t mEnd = n.mantissaEnd - n.first;
  bool seenNonZero = false;
  bool afterMark = false;
  for (; i < mEnd; ++i) {
    const char c = body[i];
    if (!IsDigit(c)) { afterMark = true; continue; }
    if (c != '0') seenNonZero = true;
    if (!afterMark && seenNonZero) ++mag;
    if (afterMark && !seenNonZero) --mag;
    if (afterMark && seenNonZero) break;
  }
  if (!seenNonZero) return false;
  if (mEnd < body.size()) {  // exponent
    size_t j = mEnd + 1;
    bool neg = false;
    if (body[j] == '+' || body[j] == '-') neg = body[j++] == '-';
    int64_t e = 0;
    for (; j < body.size(); ++j) e = std::min<int64_t>(e * 10 + (body[j] - '0'), 1000000);
    mag += neg ? -e : e;
  }
  return mag > 0;
}

// Exact for the usual short numbers: up to 15 significant digits and a
// decimal exponent within +-22 make both operands exact doubles, so the one
// multiplication or division rounds correctly. False when it does not apply.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool ValFast(std::string_view body, const NumberScan& n, double& out) {
  const size_t mEnd = n.mantissaEnd - n.first;
  uint64_t m = 0;
  int digits = 0, exp10 = 0;
  bool afterMark = false;
  for (size_t i = 0; i < mEnd; ++i) {
    const char c = body[i];
    if (!IsDigit(c)) { afterMark = true; continue; }
    if (m == 0 && c == '0') {  // leading zeros are no significant digits
      if (afterMark) --exp10;
      continue;
    }
    if (++digits > 15) return false;
    m = m * 10 + static_cast<uint64_t>(c - '0');
    if (afterMark) --exp10;
  }
  if (mEnd < body.size()) {
    size_t j = mEnd + 1;
    bool neg = false;
    if (body[j] == '+' || body[j] == '-') neg = body[j++] == '-';
    int e = 0;
    for (; j < body.size(); ++j) {
      e = e * 10 + (body[j] - '0');
      if (e > 400) return false;
    }
    exp10 += neg ? -e : e;
  }
  if (m == 0) {
    out = 0.0;
    return true;
  }
  if (exp10 < -22 || exp10 > 22) return false;
  const double dm = static_cast<double>(m);
  out = exp10 < 0 ? dm / kPow10[-exp10] : dm * kPow10[exp10];
  return true;
}

// The same as ScanNumber and ValFast in one pass, for the usual number of a
// field: [sign] digits [mark digits] with no exponent after it, at most 15
// significant digits. False when s is not of that kind.
bool ValPlain(std::string_view s, double& out) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint64_t m = 0;
  int digits = 0, exp10 = 0;
  bool mark = false, any = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (IsDigit(c)) {
      any = true;
      if (mark) --exp10;
      if (m == 0 && c == '0') continue;  // leading zeros are no significant digits
      if (++digits > 15) return false;
      m = m * 10 + static_cast<uint64_t>(c - '0');
    } else if ((c == '.' || c == ',') && !mark) {
      mark = true;
    } else {
      break;
    }
  }
  if (!any || (i < s.size() && (s[i] == 'e' || s[i] == 'E')) || exp10 < -22) return false;
  const double v = m == 0 ? 0.0 : static_cast<double>(m) / kPow10[-exp10];
  out = negative ? -v : v;
  return true;
}

// What Val reads from: the text after its leading blanks.
std::string_view WithoutLeadingBlanks(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && detail::IsTrimmedBlank(s[b])) ++b;
  return s.substr(b);
}

}  // namespace

double Val(std::string_view s) {
  s = WithoutLeadingBlanks(s);
  if (double plain; ValPlain(s, plain)) return plain;
  const NumberScan n = ScanNumber(s);
  if (!n.digits) return 0.0;
  std::string_view body = s.substr(n.first, n.end - n.first);
  if (double fast; ValFast(body, n, fast)) return n.negative ? -fast : fast;
  double v = 0.0;
  std::from_chars_result r;
  if (n.markAt != std::string_view::npos && s[n.markAt] == ',') {
    // from_chars knows only "."; parse a copy with the comma replaced.
    String copy(body);
    copy[n.markAt - n.first] = '.';
    r = std::from_chars(copy.data(), copy.data() + copy.size(), v);
  } else {
    r = std::from_chars(body.data(), body.data() + body.size(), v);
  }
  if (r.ec == std::errc::result_out_of_range)
    v = Overflows(body, n) ? std::numeric_limits<double>::infinity() : 0.0;
  return n.negative ? -v : v;
}

bool IsNumeric(std::string_view s) {
  s = TrimView(s);
  const NumberScan n = ScanNumber(s);
  return n.digits && n.end == s.size();
}

bool StartsWithNumber(std::string_view s) { return ScanNumber(WithoutLeadingBlanks(s)).digits; }

}  // namespace fw
