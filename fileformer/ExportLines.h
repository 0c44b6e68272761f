#pragma once
// The per-line work of the two exports on a snapshot of the window's
// settings, as plain functions: the window's threads and the benchmarks run
// the same code. Input and output are the runtime's streams. Templates over
// the export's target (an ExportTarget of a final class), so the per-field
// calls are direct ones.
#include <string>
#include <string_view>
#include <vector>

#include "fileformer/SplitRecords.h"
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

// Compact measurement export: every line split into records and fields as
// it is read, then the removal list and the replacement applied to the
// fields it reads (the filter field, compared as the preview shows it, and
// the saved field, whose value is read after them); the accepted records'
// values go to WriteValue. The step texts are those of the removal and the
// replacement over the whole line.
template <class Target>
void CompactExportLines(fw::TextInputStream& in, const ExportSettings& settings, Target& target) {
  SplitSettings split = settings.split;
  split.Measurement = true;
  const TextTransform& transform = settings.transform;
  split.FilterView = transform.Changes() ? &transform : nullptr;
  const SplitPlan plan(split);
  std::string replaced, unused;
  std::vector<std::string_view> slots;
  std::string_view raw;
  while (in.NextLineView(&raw)) {
    TransformSteps steps;
    if (transform.byteSwap) {
      // One byte for another: its count is the line's step, found in the
      // splitting's own pass where the line is short; no copy of the line.
      SplitRecordsCounting(raw, plan, transform.alt[0], &steps.replacements, target, unused, slots);
      steps.anyReplaced = steps.replacements > 0;
    } else {
      // The whole line replaced for its step texts only; the fields are cut
      // from the line as read.
      if (split.FilterView) transform.ApplyInto(raw, replaced, &steps);
      SplitRecords(raw, plan, target, unused, slots);
    }
    if (!target.LineDone(steps)) break;
  }
}

// The office text not yet written, sent to the stream in large pieces. A
// run ended in between (a closed window unwinds the thread) leaves it
// unwritten: the file it would go to is given up then.
class PendingText {
 public:
  explicit PendingText(fw::TextOutputStream& out);
  // t after the removal list and the replacement; false once a write failed.
  bool Append(std::string_view t, const TextTransform& transform, TransformSteps* steps);
  bool Write();  // false once a write failed

 private:
  fw::TextOutputStream& out_;
  std::string text_;
  bool ok_ = true;
};

// Office text export: every line split, its text through the removal list
// and the replacement, written in large pieces. The filter compares a field
// as the preview shows it. False when a write failed (the export ends there).
template <class Target>
bool OfficeExportLines(fw::TextInputStream& in, const ExportSettings& settings, fw::TextOutputStream& out,
                       Target& target) {
  SplitSettings split = settings.split;
  split.Measurement = false;
  split.FilterView = &settings.transform;
  const SplitPlan plan(split);
  PendingText pending(out);
  std::string text;
  std::vector<std::string_view> slots;
  std::string_view raw;
  while (in.NextLineView(&raw)) {
    text.clear();
    SplitRecords(raw, plan, target, text, slots);
    TransformSteps steps;
    // A line with no office text (no record accepted) has nothing to replace;
    // a removal list still names its step.
    if ((!text.empty() || !settings.transform.removal.empty()) && !pending.Append(text, settings.transform, &steps))
      break;
    if (!target.LineDone(steps)) break;
  }
  return pending.Write();
}

}  // namespace fileformer
