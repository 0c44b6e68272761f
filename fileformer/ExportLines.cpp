#include "fileformer/ExportLines.h"

namespace fileformer {

namespace {
// The office text goes out in pieces of about this size, not per line.
constexpr size_t kOfficeChunk = size_t{1} << 20;
}  // namespace

PendingText::PendingText(fw::TextOutputStream& out) : out_(out) { text_.reserve(kOfficeChunk + 4096); }

bool PendingText::Append(std::string_view t, const TextTransform& transform, TransformSteps* steps) {
  transform.ApplyAppend(t, text_, steps);
  return text_.size() < kOfficeChunk || Write();
}

bool PendingText::Write() {
  if (ok_ && !text_.empty()) ok_ = out_.Write(text_);
  text_.clear();
  return ok_;
}

}  // namespace fileformer
