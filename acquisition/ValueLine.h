#pragma once
// The meter's value lines: one line (the text before its CR LF) gives a value
// or nothing. Plain logic, no window, so it is fast and testable on its own.
#include <optional>
#include <string_view>

namespace acquisition {

// Values of the plain form ("12.34 nT") must stay below this as the file
// stores them (float32); the form with a further blank ("12.34  nT",
// "12.34 X nT") has no upper limit.
inline constexpr double kPlainValueLimit = 1000000.0;

// The value a line carries, as the number read from its text (before the
// float32 conversion of the file), or nothing for a line that is no value line.
std::optional<double> ValueOfLine(std::string_view line);

}  // namespace acquisition
