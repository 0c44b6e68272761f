// The mask engine behind Format: "-#.##", "# .#%" and masks like them.
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/runtime/text.h"

namespace fw {

namespace {

constexpr int kMaxDecimals = 30;

bool IsPlaceholder(char c) { return c == '#' || c == '0'; }

// The digits of |v| * 10^decimals rounded to an integer as printf rounds the
// exact binary value (ties to even): integer digits in intPart (no leading
// zeros, "" for 0), the `decimals` fraction digits in frac.
void Digits(double a, int decimals, String& intPart, String& frac) {
  char buf[400];
  char* end;
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double p = decimals <= 22 ? a * kPow10[decimals] : INFINITY;
  if (p < 4e15) {
    // Fast path: the product and its rounding error are exact doubles, so the
    // rounding of the exact value is decided without printing it.
    const double err = std::fma(a, kPow10[decimals], -p);
    double n = std::floor(p);
    const double f = p - n;
    if (f > 0.5 || (f == 0.5 && (err > 0 || (err == 0 && std::fmod(n, 2.0) != 0.0)))) n += 1.0;
    end = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(n)).ptr;
    const size_t len = static_cast<size_t>(end - buf);
    const size_t d = static_cast<size_t>(decimals);
    if (len <= d) {
      frac.assign(d - len, '0');
      frac.append(buf, len);
      intPart.clear();
    } else {
      intPart.assign(buf, len - d);
      frac.assign(buf + len - d, d);
    }
  } else {
    end = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, decimals).ptr;
    const char* dot = static_cast<const char*>(std::memchr(buf, '.', static_cast<size_t>(end - buf)));
    const char* intEnd = dot ? dot : end;
    intPart.assign(buf, static_cast<size_t>(intEnd - buf));
    const char* f = dot ? dot + 1 : end;
    frac.assign(f, static_cast<size_t>(end - f));
  }
  if (intPart == "0") intPart.clear();
}

}  // namespace

String Format(double v, std::string_view mask) {
  if (mask.empty()) return Str(v);
  const bool percent = mask.find('%') != std::string_view::npos;
  if (std::isnan(v) && percent) v = 1.0;  // progress of nothing to do: done
  if (!std::isfinite(v)) return Str(v);

  const bool minusFlag = mask[0] == '-';
  const size_t point = mask.find('.');
  const size_t intEnd = point == std::string_view::npos ? mask.size() : point;
  int intSlots = 0, minIntDigits = 0, decimals = 0;
  for (size_t i = 0; i < intEnd; ++i) {
    if (!IsPlaceholder(mask[i])) continue;
    ++intSlots;
    if (mask[i] == '0' && minIntDigits == 0) minIntDigits = 1;  // from here on every slot counts
    else if (minIntDigits > 0) ++minIntDigits;
  }
  for (size_t i = intEnd; i < mask.size(); ++i)
    if (IsPlaceholder(mask[i])) ++decimals;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;

  double a = std::fabs(v);
  if (percent) a *= 100.0;
  if (!std::isfinite(a)) return Str(v < 0 ? -a : a);
  String intDigits, frac;
  Digits(a, decimals, intDigits, frac);

  // '#' fraction digits drop trailing zeros; '0' ones keep them.
  int keptDecimals = decimals;
  {
    int slot = decimals;
    for (size_t i = mask.size(); i-- > intEnd && keptDecimals > 0;) {
      if (!IsPlaceholder(mask[i])) continue;
      --slot;
      if (slot >= kMaxDecimals) continue;
      if (mask[i] == '#' && frac[static_cast<size_t>(slot)] == '0' && slot == keptDecimals - 1)
        --keptDecimals;
      else
        break;
    }
  }
  const bool isZero = intDigits.empty() && frac.find_first_not_of('0') == String::npos;
  if (minIntDigits < 1) minIntDigits = 1;  // at least one integer digit
  if (static_cast<int>(intDigits.size()) < minIntDigits)
    intDigits.insert(0, static_cast<size_t>(minIntDigits) - intDigits.size(), '0');

  String out;
  out.reserve(intDigits.size() + static_cast<size_t>(decimals) + mask.size() + 2);
  if (v < 0 && !isZero && !minusFlag) out += '-';
  // Integer digits fill the integer slots from the right; the first slot takes
  // any digits left over.
  int slotsLeft = intSlots;
  size_t nextDigit = 0;
  int fracSlot = 0;
  bool pointDone = false;
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    if (i < intEnd) {
      if (i == 0 && minusFlag) {
        if (v < 0 && !isZero) out += '-';
      } else if (IsPlaceholder(c)) {
        const size_t remaining = intDigits.size() - nextDigit;
        size_t take = slotsLeft == intSlots ? (remaining > static_cast<size_t>(slotsLeft - 1) ? remaining - static_cast<size_t>(slotsLeft - 1) : 0)
                                            : (remaining >= static_cast<size_t>(slotsLeft) ? 1 : 0);
        out.append(intDigits, nextDigit, take);
        nextDigit += take;
        --slotsLeft;
      } else if (c != ' ') {
        out += c;
      }
      continue;
    }
    if (!pointDone && i == intEnd) {
      pointDone = true;
      if (intSlots == 0) out += intDigits;  // no integer slot: the digits go before the point
      if (keptDecimals > 0) out += '.';
      continue;
    }
    if (IsPlaceholder(c)) {
      if (fracSlot < keptDecimals) out += frac[static_cast<size_t>(fracSlot)];
      ++fracSlot;
    } else if (c != ' ') {
      out += c;
    }
  }
  if (intSlots == 0 && !pointDone) out += intDigits;
  return out;
}

}  // namespace fw
