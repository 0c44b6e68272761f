#include "fileformer/ExportLines.h"

namespace fileformer {

namespace {
// The office text goes out in pieces of about this size, not per line.
constexpr size_t kOfficeChunk = size_t{1} << 20;
}  // namespace

void CompactExportLines(fw::TextInputStream& in, const ExportSettings& settings, ExportTarget& target) {
  SplitSettings split = settings.split;
  split.Measurement = true;
  split.FilterView = nullptr;  // the replacement ran before the splitting
  std::string unused;
  while (!in.EndOfFile()) {
    TransformSteps steps;
    const std::string line = settings.transform.Apply(in.ReadLine(), &steps);
    SplitLineInto(line, split, target, unused);
    if (!target.LineDone(steps)) break;
  }
}

namespace {

// The office text not yet written. What it holds is written also when the
// thread is ended in between (its stack unwinds), so the file keeps every
// line done.
class PendingText {
 public:
  explicit PendingText(fw::TextOutputStream& out) : out_(out) { text_.reserve(kOfficeChunk + 4096); }
  ~PendingText() {
    if (!text_.empty() && ok_) out_.Write(text_);
  }
  void Append(const std::string& t) {
    text_ += t;
    if (text_.size() >= kOfficeChunk) Write();
  }
  bool Write() {
    if (ok_ && !text_.empty()) ok_ = out_.Write(text_);
    text_.clear();
    return ok_;
  }
  bool Ok() const { return ok_; }

 private:
  fw::TextOutputStream& out_;
  std::string text_;
  bool ok_ = true;
};

}  // namespace

bool OfficeExportLines(fw::TextInputStream& in, const ExportSettings& settings, fw::TextOutputStream& out,
                       ExportTarget& target) {
  SplitSettings split = settings.split;
  split.Measurement = false;
  split.FilterView = &settings.transform;
  PendingText pending(out);
  std::string text;
  while (!in.EndOfFile()) {
    text.clear();
    SplitLineInto(in.ReadLine(), split, target, text);
    TransformSteps steps;
    pending.Append(settings.transform.Apply(text, &steps));
    if (!pending.Ok() || !target.LineDone(steps)) break;
  }
  return pending.Write();
}

}  // namespace fileformer
