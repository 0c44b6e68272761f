#include "fileformer/CompactFile.h"

#include <algorithm>

namespace fileformer {

bool BeginCompactFile(fw::BinaryStream& m) {
  m.SetPosition(0);
  m.WriteSingle(kCompactUnfinished);
  m.WriteSingle(kCompactMark);
  return !m.WriteError();
}

bool AppendCompactValue(fw::BinaryStream& m, float value, int64_t maxValues) {
  const int64_t end = m.Length() < kCompactValuesStart ? kCompactValuesStart : m.Length();
  const int64_t maxLength = kCompactValuesStart + 4 * std::min(maxValues, kCompactMaxValues);
  if (end + 4 > maxLength || m.WriteError()) return false;
  m.SetPosition(end);
  m.WriteSingle(value);
  return !m.WriteError();
}

bool FinishCompactFile(fw::BinaryStream& m) {
  const int64_t end = m.Length() < kCompactValuesStart ? kCompactValuesStart : m.Length();
  m.SetPosition(0);
  m.WriteSingle(static_cast<float>(end));
  m.WriteSingle(kCompactMark);
  m.SetPosition(end);
  return m.Flush() && !m.WriteError();
}

}  // namespace fileformer
