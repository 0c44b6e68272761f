#include "acquisition/ValueLine.h"

#include "platform/runtime/text.h"

namespace acquisition {

namespace {
// A number a float32 cannot hold (a garbled "1e300") is no measurement: the
// file could only store it as an infinity.
std::optional<double> Storable(double v) {
  if (!fw::FitsInSingle(v)) return std::nullopt;
  return v;
}
}  // namespace

std::optional<double> ValueOfLine(std::string_view line) {
  const int32_t pT = fw::InStr(line, "T");
  const int32_t pS = fw::InStr(line, " ");
  if (pT - pS > 2) {
    // The unit stands further behind the number than one blank: a further
    // field or several blanks. Only the text before the first blank counts.
    if (fw::InStr(pS + 1, line, " ") == 0) return std::nullopt;
    const fw::String text = fw::Mid(line, 1, pS - 1);
    if (!fw::IsNumeric(text)) return std::nullopt;
    return Storable(fw::Val(text));
  }
  // The plain line: the number, one blank and a two-character unit.
  const fw::String text = fw::Mid(line, 1, fw::Len(line) - 3);
  if (!fw::IsNumeric(text)) return std::nullopt;
  const std::optional<double> v = Storable(fw::Val(text));
  // The limit holds for the value as the file stores it: 999999.99 is stored
  // as the float32 1000000.
  if (!v || !(static_cast<float>(*v) < kPlainValueLimit)) return std::nullopt;
  return v;
}

}  // namespace acquisition
