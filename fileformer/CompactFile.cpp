#include "fileformer/CompactFile.h"

#include <algorithm>

namespace fileformer {

namespace {

// Where the next value goes: the end of the file, never inside the two
// leading floats.
int64_t DataEnd(const fw::BinaryStream& m) { return std::max(m.Length(), kCompactValuesStart); }

}  // namespace

bool BeginCompactFile(fw::BinaryStream& m) {
  m.SetPosition(0);
  m.WriteSingle(kCompactUnfinished);
  m.WriteSingle(kCompactMark);
  return !m.WriteError();
}

bool AppendCompactValue(fw::BinaryStream& m, float value, int64_t maxValues) {
  const int64_t end = DataEnd(m);
  const int64_t maxLength = kCompactValuesStart + 4 * std::min(maxValues, kCompactMaxValues);
  if (end + 4 > maxLength || m.WriteError()) return false;
  m.SetPosition(end);
  m.WriteSingle(value);
  return !m.WriteError();
}

bool FinishCompactFile(fw::BinaryStream& m) {
  const int64_t end = DataEnd(m);
  m.SetPosition(0);
  m.WriteSingle(static_cast<float>(end));
  m.WriteSingle(kCompactMark);
  m.SetPosition(end);
  return m.Flush() && !m.WriteError();
}

}  // namespace fileformer
