#pragma once
// Where a page of the evaluation chart starts at each position of its
// position control (1 .. 1000), computed apart from the program: the first
// position at the first value, the last at the last full page of pageLength
// + 1 values, the ones between evenly spread, rounded to the nearest value
// (999 parts have no half, so no tie arises).
#include <algorithm>
#include <cstdint>

inline int32_t SpreadPageStart(int64_t longest, int64_t pageLength, int64_t pos) {
  const int64_t last = std::max<int64_t>(0, longest - 1 - pageLength);
  pos = std::clamp<int64_t>(pos, 1, 1000);
  return static_cast<int32_t>(((pos - 1) * last * 2 + 999) / (2 * 999));
}
