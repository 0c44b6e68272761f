#include "fileformer/PortCapture.h"

namespace fileformer {

namespace {
const char* const kCrLf = "\r\n";
constexpr int32_t kPreviewLimit = 10000;
}  // namespace

void CaptureRest::clear() {
  text_.clear();
  noCrLf_ = noSep_ = 0;
  sepFor_.clear();
}

namespace {
// Where the next search must start after a search of text that found
// nothing: a separator may still begin in its last bytes.
size_t Searched(size_t size, size_t sepSize) { return size >= sepSize ? size - sepSize + 1 : 0; }
}  // namespace

void CaptureRest::CutLines(std::string_view satzStop, const std::function<void(const std::string&)>& perLine) {
  const std::string_view crlf = kCrLf;
  const bool hasCrLf = text_.find(crlf, noCrLf_) != std::string::npos;
  const std::string sep(hasCrLf ? crlf : satzStop);
  size_t start = 0;
  if (!sep.empty()) {
    size_t from = sep == sepFor_ ? noSep_ : 0;
    for (;;) {
      const size_t hit = text_.find(sep, std::max(from, start));
      if (hit == std::string::npos) break;
      const size_t end = hit + sep.size();
      perLine(text_.substr(start, end - start));
      start = from = end;
    }
  }
  text_.erase(0, start);
  sepFor_ = sep;
  noSep_ = sep.empty() ? 0 : Searched(text_.size(), sep.size());
  // Without a CR LF in the text the whole rest was searched for one.
  noCrLf_ = hasCrLf ? (sep == crlf ? noSep_ : 0) : Searched(text_.size(), crlf.size());

  if (text_.size() > kLineLimit) {
    // A separator may have begun in the last bytes: they wait for the rest of
    // it, and so does a character the cut would split.
    const size_t keep = std::max(crlf.size(), satzStop.size()) - 1;
    const std::string line = text_.substr(0, fw::CharCutBefore(text_, text_.size() - keep));
    text_.erase(0, line.size());
    noCrLf_ = noSep_ = 0;
    perLine(line);
  }
}

std::string CaptureTimeText(const fw::Date& d) {
  return fw::Str(d.Hour) + ":" + fw::Str(d.Minute) + ":" + fw::Str(d.Second);
}

std::string AppendPreviewLine(const std::string& preview, const std::string& line) {
  if (fw::Len(preview) < kPreviewLimit) return preview + line + kCrLf;
  return line + kCrLf;
}

}  // namespace fileformer
