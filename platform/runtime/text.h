#pragma once
// The system's text and number rules, in one place. Text is UTF-8 held in
// std::string; positions count code points from 1; an invalid byte counts as
// one character.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime/fixed_digits.h"
#include "platform/runtime/utf8.h"

namespace fw {

using String = std::string;

// Number of characters (code points) of s.
int32_t Len(std::string_view s);
// count characters from character position start (1-based); without a count,
// to the end; a count of 0 or less, or a start past the end, gives "".
// A start below 1 is treated as 1.
String Mid(std::string_view s, int32_t start, int32_t count = INT32_MAX);
String Left(std::string_view s, int32_t count);
String Right(std::string_view s, int32_t count);
// Character position (1-based) of the first find at or after start, 0 when
// absent. Case-sensitive; an empty find is found nowhere.
int32_t InStr(int32_t start, std::string_view s, std::string_view find);
int32_t InStr(std::string_view s, std::string_view find);
// Where bytes of s may be cut before byte `at` (at most s.size()) without
// splitting a character: `at` itself, or the start of the character that byte
// `at` lies inside; a character whose last bytes have not come yet (beyond
// the end of s) counts as one.
inline size_t CharCutBefore(std::string_view s, size_t at) { return detail::Utf8CutBefore(s.data(), s.size(), at); }
// Removes leading and trailing space, TAB, CR, LF, VT and FF.
String Trim(std::string_view s);
// The same without a copy: the trimmed part of s. Inline: the File Former
// trims every field of every record.
inline std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && detail::IsTrimmedBlank(s[b])) ++b;
  while (e > b && detail::IsTrimmedBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}
// The character with code point c, UTF-8 encoded (Chr(13) is CR).
String Chr(int32_t c);

// Float-to-Int32: round to nearest, ties to even; saturates; NaN gives 0.
int32_t CInt(double v);
double Ceil(double v);
double Abs(double v);
// A Single holds v as a finite number: |v| <= the largest float; NaN and the
// infinities do not fit.
bool FitsInSingle(double v);

// Number to text: Int32 as plain digits with "-" when negative; Single and
// Double: whole values with |v| < 1e15 as plain digits, otherwise 7 significant
// digits in %g style with trailing zeros dropped, "." as decimal mark.
String Str(int32_t v);
String Str(float v);
String Str(double v);
// Other integer types go through the Int32 form only when they fit; callers
// that hold 64-bit counts use this one.
String StrInt64(int64_t v);

// Leading blanks skipped, optional sign, digits with at most one decimal mark
// ("." or ","), optional exponent; stops at the first other character; no
// digits gives 0.
double Val(std::string_view s);
// The trimmed text is wholly such a number, with at least one digit.
bool IsNumeric(std::string_view s);
// Val reads a number from the text: it begins, after blanks, with such a
// number with at least one digit, whatever follows ("12abc" yes; "abc", ""
// and "-" no, whose Val is 0 without a number).
bool StartsWithNumber(std::string_view s);

// The mask engine for Format: '#'/'0' digit placeholders, '.' decimal point,
// '%' multiplies by 100 and prints "%", a leading '-' prints a minus for
// negatives only, a blank prints nothing, other characters print as they
// stand. "-#.##": 1.5 -> "1.5"; "# .#%": 0.453 -> "45.3%", 1 -> "100%".
String Format(double v, std::string_view mask);

// One mask for many values, as the text export formats every cell with
// "-#.##": AppendTo appends exactly Format(v, mask), without parsing the mask
// again or allocating.
struct MaskPlan;
class FormatMask {
 public:
  explicit FormatMask(std::string_view mask);
  ~FormatMask();
  FormatMask(const FormatMask&) = delete;
  FormatMask& operator=(const FormatMask&) = delete;
  void AppendTo(double v, String& out) const;
  // The same text written at `out` when it is short, as the export's cells
  // mostly are (at most kShortText bytes, nothing written beyond them);
  // answers its end, or nullptr when v takes AppendTo's way.
  static constexpr size_t kShortText = 20;
  [[gnu::always_inline]] char* WriteShort(double v, char* out) const {
    uint64_t u;
    // NaN and infinities fail the size check too.
    if (!twoDecimals_ || !detail::RoundToInteger(std::fabs(v), 2, u)) return nullptr;
    return detail::WriteTwoDecimals(v < 0, u, out);
  }
  // The same for a float, the export's values, with a cheaper rounding.
  [[gnu::always_inline]] char* WriteShort(float v, char* out) const {
    uint64_t u;
    if (!twoDecimals_ || !detail::RoundHundredths(v, u)) return nullptr;
    return detail::WriteTwoDecimals(v < 0, u, out);
  }

 private:
  String mask_;
  std::unique_ptr<const MaskPlan> plan_;  // none for the empty mask
  bool twoDecimals_ = false;  // "-#.##" and the like: the integer path
};

// Text for display: valid UTF-8 unchanged, an invalid byte taken as Latin-1.
String DecodeForDisplay(std::string_view bytes);

}  // namespace fw
