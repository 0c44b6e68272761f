#pragma once
// The text received from the meter that waits for its line end. Complete lines
// (ended by CR LF) are handed out in order; the rest waits for the next chunk.
// Only whole lines are handed out: a line longer than the cap, and the rest of
// a line whose beginning was not seen, are dropped up to their CR LF, so
// neither memory nor a piece of a line can grow into a value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace acquisition {

class ReceiveBuffer {
 public:
  // The longest line handed out, without its CR LF.
  static constexpr std::size_t kCap = 64 * 1024;

  // The next text begins a line.
  void Clear() {
    text_.clear();
    scanFrom_ = 0;
    skipping_ = false;
  }
  // The text waiting, and what follows up to its first CR LF, belong to a
  // line that is not handed out. A CR at the end stays: an LF that comes next
  // completes its CR LF.
  void SkipToLineEnd() {
    skipping_ = true;
    KeepOnlyFinalCr();
  }
  // count bytes of the meter's text went by without being handed out; tail
  // holds the last of them (all of them when count is no larger). Whatever
  // line they ended in is not handed out: the next line comes after them.
  void Discarded(int64_t count, std::string_view tail) {
    if (count > static_cast<int64_t>(tail.size())) {
      // Only their end is known: what came before it says nothing.
      Clear();
      SkipToLineEnd();
    }
    Feed(tail, [](std::string_view) {});
    if (!AtLineStart()) SkipToLineEnd();
  }
  // Nothing of a line is waiting: the next byte begins one.
  bool AtLineStart() const { return text_.empty() && !skipping_; }
  // The text after the last CR LF (none while a line is skipped).
  const std::string& Pending() const { return text_; }

  // Appends bytes and calls onLine(std::string_view) with every complete line,
  // without its CR LF. onLine must not touch this buffer.
  template <class OnLine>
  void Feed(std::string_view bytes, OnLine&& onLine) {
    text_.append(bytes.data(), bytes.size());
    const std::string_view all(text_);
    std::size_t start = 0;
    std::size_t at = all.find("\r\n", scanFrom_);
    while (at != std::string_view::npos) {
      if (!skipping_ && at - start <= kCap) onLine(all.substr(start, at - start));
      skipping_ = false;
      start = at + 2;
      at = all.find("\r\n", start);
    }
    if (start > 0) text_.erase(0, start);
    // Past the cap the waiting line can no longer be handed out; a CR at its
    // end may still be the first half of its line end.
    const bool finalCr = !text_.empty() && text_.back() == '\r';
    if (skipping_ || text_.size() - (finalCr ? 1 : 0) > kCap) SkipToLineEnd();
    // The waiting text holds no CR LF; only a CR at its very end can pair with
    // an LF still to come, so the next search starts there.
    scanFrom_ = text_.empty() ? 0 : text_.size() - 1;
  }

 private:
  void KeepOnlyFinalCr() {
    const bool finalCr = !text_.empty() && text_.back() == '\r';
    text_.assign(finalCr ? "\r" : "");
    scanFrom_ = 0;
  }

  std::string text_;
  std::size_t scanFrom_ = 0;
  bool skipping_ = false;  // the waiting line is dropped at its CR LF
};

}  // namespace acquisition
