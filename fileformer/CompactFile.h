#pragma once
// The File Former's compact measurement file, the one place that knows its
// layout (every float32 little-endian, as fw::BinaryStream writes it):
//
//   0        float32  data end offset E = the file's length (1000.0 until finished)
//   4        float32  1.0
//   8 + 4k   float32  value k
//
// No header block and no series position table, so the evaluation does not
// take it for a measurement.
#include <cstdint>

#include "platform/runtime/files.h"

namespace fileformer {

inline constexpr float kCompactUnfinished = 1000.0f;
inline constexpr float kCompactMark = 1.0f;
inline constexpr int64_t kCompactValuesStart = 8;
// E stays exact in float32 up to 2^26 bytes: 8 + 4 * 16,777,214.
inline constexpr int64_t kCompactMaxValues = 16777214;
inline constexpr int64_t kCompactMaxLength = kCompactValuesStart + 4 * kCompactMaxValues;

// Offset 0 = 1000.0, then 1.0; the stream stands at 8 afterwards. False when
// a write failed.
bool BeginCompactFile(fw::BinaryStream& m);
// Appends one value at the end of the file. False (nothing written) once the
// file holds maxValues (at most kCompactMaxValues), or when a write has failed.
bool AppendCompactValue(fw::BinaryStream& m, float value, int64_t maxValues = kCompactMaxValues);
// Appends values one after another, keeping the data end itself instead of
// asking the file at every value (the stream buffers the writes, and its
// error is asked once per run of values, by Failed).
class CompactWriter {
 public:
  // Values go to the end of m as it stands (past the two leading floats).
  explicit CompactWriter(fw::BinaryStream& m, int64_t maxValues = kCompactMaxValues);
  // False (nothing written) once the file holds maxValues. A failed write
  // shows in Failed.
  bool Append(float value) {
    if (end_ + 4 > maxLength_) {
      full_ = true;
      return false;
    }
    m_.WriteSingle(value);
    end_ += 4;
    return true;
  }
  // No more values fit (as against a failed write).
  bool Full() const { return full_; }
  // A value did not fit, or a write of the file failed.
  bool Failed() const { return full_ || m_.WriteError(); }

 private:
  fw::BinaryStream& m_;
  int64_t end_;
  int64_t maxLength_;
  bool full_ = false;
};

// E = the file's length, written with 1.0 at offset 0 and flushed. False when
// any write of the file failed. The caller closes the stream.
bool FinishCompactFile(fw::BinaryStream& m);

}  // namespace fileformer
