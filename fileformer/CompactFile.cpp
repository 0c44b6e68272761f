/*
 * Writes a compact file in three steps: BeginCompactFile marks it unfinished, values are appended
 * singly or through CompactWriter, and FinishCompactFile replaces the mark with the real end.
 */
#include "fileformer/CompactFile.h"

#include <algorithm>

namespace fileformer {

namespace {

// Where the next value goes: the end of the file, never inside the two
// leading floats.
int64_t DataEnd(const fw::BinaryStream& m) { return std::max(m.Length(), kCompactValuesStart); }

int64_t MaxLength(int64_t maxValues) { return kCompactValuesStart + 4 * std::min(maxValues, kCompactMaxValues); }

}  // namespace

bool BeginCompactFile(fw::BinaryStream& m) {
  m.SetPosition(0);
  m.WriteSingle(kCompactUnfinished);
  m.WriteSingle(kCompactMark);
  return !m.WriteError();
}

bool AppendCompactValue(fw::BinaryStream& m, float value, int64_t maxValues) {
  const int64_t end = DataEnd(m);
  if (end + 4 > MaxLength(maxValues) || m.WriteError()) return false;
  m.SetPosition(end);
  m.WriteSingle(value);
  return !m.WriteError();
}

CompactWriter::CompactWriter(fw::BinaryStream& m, int64_t maxValues)
    : m_(m), end_(DataEnd(m)), maxLength_(MaxLength(maxValues)) {
  // Positioned only once: Append writes wherever the stream stands, so nothing else may move it
  // while values are being added.
  m_.SetPosition(end_);
}

bool FinishCompactFile(fw::BinaryStream& m) {
  const int64_t end = DataEnd(m);
  m.SetPosition(0);
  // With 3 values the end is 8 + 12, so 20.0 replaces the 1000.0.
  m.WriteSingle(static_cast<float>(end));
  m.WriteSingle(kCompactMark);
  m.SetPosition(end);
  return m.Flush() && !m.WriteError();
}

}  // namespace fileformer
