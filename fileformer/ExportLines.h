#pragma once
// The per-line work of the two exports on a snapshot of the window's
// settings, as plain functions: the window's threads and the benchmarks run
// the same code. Input and output are the runtime's streams.
#include <string>

#include "fileformer/Split.h"
#include "fileformer/Transform.h"
#include "platform/runtime/files.h"

namespace fileformer {

// Everything an export reads from the window, taken once when it starts.
struct ExportSettings {
  SplitSettings split;
  TextTransform transform;  // the removal list and the replacement
};

// The export's side: values, progress and yields (SplitTarget), and the end
// of every line.
class ExportTarget : public SplitTarget {
 public:
  // After every line, with what its removal and replacement did; false ends
  // the export (a failed write, a full file).
  virtual bool LineDone(const TransformSteps& steps) = 0;
};

// Compact measurement export: every line through the removal list and the
// replacement, then split; the accepted records' values go to WriteValue.
void CompactExportLines(fw::TextInputStream& in, const ExportSettings& settings, ExportTarget& target);

// Office text export: every line split, its text through the removal list
// and the replacement, written in large pieces. The filter compares a field
// as the preview shows it. False when a write failed (the export ends there).
bool OfficeExportLines(fw::TextInputStream& in, const ExportSettings& settings, fw::TextOutputStream& out,
                       ExportTarget& target);

}  // namespace fileformer
