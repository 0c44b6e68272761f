#pragma once
// The text received from the meter that waits for its line end. Complete lines
// (ended by CR LF) are handed out in order; the rest waits for the next chunk.
// The waiting text is capped so that a meter sending text without CR LF can't
// grow memory without end: beyond the cap the oldest text is dropped.
#include <cstddef>
#include <string>
#include <string_view>

namespace acquisition {

class ReceiveBuffer {
 public:
  static constexpr std::size_t kCap = 64 * 1024;

  void Clear() {
    text_.clear();
    scanFrom_ = 0;
  }
  // The text after the last CR LF.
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
      onLine(all.substr(start, at - start));
      start = at + 2;
      at = all.find("\r\n", start);
    }
    if (start > 0) text_.erase(0, start);
    if (text_.size() > kCap) text_.erase(0, text_.size() - kCap);
    // The waiting text holds no CR LF; only a CR at its very end can pair with
    // an LF still to come, so the next search starts there.
    scanFrom_ = text_.empty() ? 0 : text_.size() - 1;
  }

 private:
  std::string text_;
  std::size_t scanFrom_ = 0;
};

}  // namespace acquisition
