// The mask engine behind Format and FormatMask: "-#.##", "# .#%" and masks
// like them. Format runs for every label and value the chart draws and the
// text export for every cell, so the mask is parsed once and remembered, and
// the digits come without printf.
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/runtime/fixed_digits.h"
#include "platform/runtime/text.h"

namespace fw {

using detail::kPlainMaxDecimals;
using detail::kPow10Int;
using detail::RoundToInteger;
using detail::WriteDigits;
using detail::WriteTwoDecimals;

namespace {

constexpr int kMaxDecimals = 30;
constexpr size_t kCachedMask = 32;

bool IsPlaceholder(char c) { return c == '#' || c == '0'; }

}  // namespace

struct MaskPlan {
  // Only '#' slots around at most one '.', after an optional leading '-':
  // the text is the sign, the integer digits and the fraction digits without
  // trailing zeros, so it is written straight from the rounded integer.
  bool plain = false;
  bool percent = false;
  bool minusFlag = false;  // a leading '-': the place of the sign
  int intSlots = 0;
  int minIntDigits = 1;  // at least one integer digit
  int decimals = 0;
  size_t intEnd = 0;  // the decimal point, or the end of the mask
  uint32_t keepZero = 0;  // bit j: fraction slot j is '0' (keeps a trailing zero)
};

namespace {

MaskPlan Parse(std::string_view mask) {
  MaskPlan p;
  p.minusFlag = mask[0] == '-';
  p.intEnd = mask.size();
  int zeroSlots = 0;
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    if (c == '%') {
      p.percent = true;
    } else if (c == '.' && p.intEnd == mask.size()) {
      p.intEnd = i;
    } else if (IsPlaceholder(c)) {
      if (p.intEnd < i) {
        if (c == '0' && p.decimals < kMaxDecimals) p.keepZero |= 1u << p.decimals;
        ++p.decimals;
      } else {
        ++p.intSlots;
        if (c == '0' || zeroSlots > 0) ++zeroSlots;  // a '0' makes every slot after it count
      }
    }
  }
  if (zeroSlots > p.minIntDigits) p.minIntDigits = zeroSlots;
  if (p.decimals > kMaxDecimals) p.decimals = kMaxDecimals;
  p.plain = mask.find_first_not_of("#.", p.minusFlag ? 1 : 0) == std::string_view::npos &&
            mask.find('.') == mask.rfind('.');
  return p;
}

const MaskPlan& PlanFor(std::string_view mask, MaskPlan& scratch) {
  thread_local char text[kCachedMask];
  thread_local size_t len = 0;
  thread_local MaskPlan plan;
  if (mask.size() > kCachedMask) return scratch = Parse(mask);
  bool same = len == mask.size();
  for (size_t i = 0; same && i < len; ++i) same = text[i] == mask[i];  // masks are short: no call
  if (!same) {
    plan = Parse(mask);
    std::memcpy(text, mask.data(), mask.size());
    len = mask.size();
  }
  return plan;
}

struct Rounded {
  const char* intDigits;  // no leading zeros; "0" for zero
  size_t intLen;
  char frac[kMaxDecimals];  // exactly `decimals` digits
};

// |v| * 10^decimals rounded as printf rounds, split into integer and
// fraction digits.
void Round(double a, int decimals, char* intBuf, size_t cap, Rounded& r) {
  uint64_t u;
  if (RoundToInteger(a, decimals, u)) {
    for (int j = decimals; j-- > 0;) {
      r.frac[j] = static_cast<char>('0' + u % 10);
      u /= 10;
    }
    r.intDigits = WriteDigits(u, intBuf + cap);
    r.intLen = static_cast<size_t>(intBuf + cap - r.intDigits);
    return;
  }
  char* end = std::to_chars(intBuf, intBuf + cap, a, std::chars_format::fixed, decimals).ptr;
  const char* dot = static_cast<const char*>(std::memchr(intBuf, '.', static_cast<size_t>(end - intBuf)));
  r.intDigits = intBuf;
  r.intLen = static_cast<size_t>((dot ? dot : end) - intBuf);
  if (dot) std::memcpy(r.frac, dot + 1, static_cast<size_t>(decimals));
}

// A plain mask: sign, integer digits, then the fraction digits that are not
// trailing zeros, from |v| * 10^decimals rounded. The common counts of
// decimals get their own copy, so the divisions are by constants.
template <int kDecimals>
[[gnu::always_inline]] inline void AppendPlainDigits(bool negative, uint64_t u, int decimals, String& out) {
  const int d = kDecimals >= 0 ? kDecimals : decimals;
  const uint64_t scale = kPow10Int[d];
  uint64_t frac = u % scale;
  int kept = d;
  while (kept > 0 && frac % 10 == 0) {
    frac /= 10;
    --kept;
  }
  char buf[48];
  char* const end = buf + sizeof buf;
  char* first = end;
  for (int j = 0; j < kept; ++j) {
    *--first = static_cast<char>('0' + frac % 10);
    frac /= 10;
  }
  if (kept > 0) *--first = '.';
  first = WriteDigits(u / scale, first);
  if (negative && u != 0) *--first = '-';  // no "-0"
  out.append(first, static_cast<size_t>(end - first));
}

// False when the value is too large for the integer path.
bool AppendPlain(double v, int decimals, String& out) {
  uint64_t u;
  if (decimals > kPlainMaxDecimals || !RoundToInteger(std::fabs(v), decimals, u)) return false;
  switch (decimals) {
    case 0: AppendPlainDigits<0>(v < 0, u, 0, out); break;
    case 1: AppendPlainDigits<1>(v < 0, u, 1, out); break;
    case 2: {
      char buf[FormatMask::kShortText];
      out.append(buf, static_cast<size_t>(WriteTwoDecimals(v < 0, u, buf) - buf));
      break;
    }
    default: AppendPlainDigits<-1>(v < 0, u, decimals, out); break;
  }
  return true;
}

inline void AppendFormatted(double v, std::string_view mask, const MaskPlan& plan, String& out) {
  if (std::isnan(v) && plan.percent) v = 1.0;  // progress of nothing to do: done
  if (!std::isfinite(v)) {
    out += Str(v);
    return;
  }
  if (plan.plain && AppendPlain(v, plan.decimals, out)) return;
  double a = std::fabs(v);
  if (plan.percent) a *= 100.0;
  if (!std::isfinite(a)) {
    out += Str(v < 0 ? -a : a);
    return;
  }

  const int decimals = plan.decimals;
  char intBuf[400];
  Rounded r;
  Round(a, decimals, intBuf, sizeof intBuf, r);
  bool isZero = r.intLen == 1 && r.intDigits[0] == '0';
  for (int j = 0; j < decimals && isZero; ++j) isZero = r.frac[j] == '0';
  const bool minus = v < 0 && !isZero;  // no "-0"
  // '0' integer slots ask for leading zeros.
  size_t intLen = r.intLen;
  const char* intDigits = r.intDigits;
  if (intLen < static_cast<size_t>(plan.minIntDigits)) {
    const size_t pad = std::min<size_t>(static_cast<size_t>(plan.minIntDigits) - intLen,
                                        static_cast<size_t>(intDigits - intBuf));
    intDigits -= pad;
    std::memset(const_cast<char*>(intDigits), '0', pad);
    intLen += pad;
  }
  // '#' fraction digits drop trailing zeros; '0' ones keep them.
  int kept = decimals;
  while (kept > 0 && r.frac[kept - 1] == '0' && !(plan.keepZero >> (kept - 1) & 1u)) --kept;

  // Built in a local buffer; only an unusually long result needs the heap.
  const size_t need = intLen + static_cast<size_t>(decimals) + mask.size() + 2;
  char local[128];
  String big;
  if (need > sizeof local) big.resize(need);
  char* const base = need > sizeof local ? big.data() : local;
  char* o = base;
  if (minus && !plan.minusFlag) *o++ = '-';
  // Integer digits fill the integer slots from the right; the first slot takes
  // any digits left over.
  int slotsLeft = plan.intSlots;
  size_t nextDigit = 0;
  int fracSlot = 0;
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    if (i < plan.intEnd) {
      if (i == 0 && plan.minusFlag) {
        if (minus) *o++ = '-';
      } else if (IsPlaceholder(c)) {
        const size_t remaining = intLen - nextDigit;
        const size_t later = static_cast<size_t>(slotsLeft - 1);  // slots still to come
        size_t take = remaining > later ? (slotsLeft == plan.intSlots ? remaining - later : 1) : 0;
        while (take--) *o++ = intDigits[nextDigit++];
        --slotsLeft;
      } else if (c != ' ') {
        *o++ = c;
      }
    } else if (i == plan.intEnd) {
      if (plan.intSlots == 0)  // no integer slot: the digits go before the point
        for (size_t k = 0; k < intLen; ++k) *o++ = intDigits[k];
      if (kept > 0) *o++ = '.';
    } else if (IsPlaceholder(c)) {
      if (fracSlot < kept) *o++ = r.frac[fracSlot];
      ++fracSlot;
    } else if (c != ' ') {
      *o++ = c;
    }
  }
  if (plan.intSlots == 0 && plan.intEnd == mask.size())
    for (size_t k = 0; k < intLen; ++k) *o++ = intDigits[k];
  out.append(base, static_cast<size_t>(o - base));
}

}  // namespace

String Format(double v, std::string_view mask) {
  if (mask.empty()) return Str(v);
  MaskPlan scratch;
  String text;
  AppendFormatted(v, mask, PlanFor(mask, scratch), text);
  return text;
}

FormatMask::FormatMask(std::string_view mask) : mask_(mask) {
  if (mask_.empty()) return;
  plan_ = std::make_unique<MaskPlan>(Parse(mask_));
  twoDecimals_ = plan_->plain && plan_->decimals == 2;
}
FormatMask::~FormatMask() = default;

void FormatMask::AppendTo(double v, String& out) const {
  // The export's way: "-#.##" and the like, for values that fit.
  char buf[kShortText];
  if (const char* end = WriteShort(v, buf)) {
    out.append(buf, static_cast<size_t>(end - buf));
    return;
  }
  if (plan_)
    AppendFormatted(v, mask_, *plan_, out);
  else
    out += Str(v);
}

}  // namespace fw
