// Line-oriented text input and buffered text output over POSIX files.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/runtime/byte_search.h"
#include "platform/runtime/posix_io.h"

namespace fw {

namespace {

constexpr size_t kChunk = 64 * 1024;
std::atomic<size_t> textInputPeak{0};  // see detail::TextInputBufferPeak
// A long export goes out in pieces of this size, not one system call a line.
constexpr size_t kTextOutputBuffer = 1024 * 1024;

class FileTextInputStream final : public TextInputStream {
 public:
  explicit FileTextInputStream(int fd) : fd_(fd) {}
  ~FileTextInputStream() override { Close(); }

  std::string ReadLine() override { return std::string(ReadLineView()); }

  std::string_view ReadLineView() override {
    std::string_view line;
    ReadLineWithin(std::string_view::npos, &line);
    return line;
  }

  bool ReadLineWithin(size_t maxBytes, std::string_view* line) override {
    DropPendingLf();
    // Counted from head_, not as a place in the buffer: a refill may move
    // the unread text to the front.
    size_t searched = 0;
    for (;;) {
      const size_t hit = LineEnd(head_ + searched);
      if (hit < buf_.size() && hit - head_ <= maxBytes) {
        *line = std::string_view(buf_).substr(head_, hit - head_);
        EndLineAt(hit);
        return true;
      }
      if (buf_.size() - head_ > maxBytes) {
        PassOverLine();
        *line = {};
        return false;
      }
      searched = buf_.size() - head_;
      if (Fill() > 0) continue;
      *line = std::string_view(buf_).substr(head_);
      head_ = buf_.size();
      return true;
    }
  }

  bool NextLineView(std::string_view* line) override {
    // The usual case, a whole line in the buffer with its line end: no
    // second look at the file.
    if (!skipLf_ && head_ < buf_.size()) {
      const size_t hit = FindEitherByte(buf_, '\r', '\n', head_);
      if (hit != std::string::npos && (buf_[hit] == '\n' || hit + 1 < buf_.size())) {
        *line = std::string_view(buf_.data() + head_, hit - head_);
        head_ = hit + 1;
        if (buf_[hit] == '\r') head_ += buf_[head_] == '\n';
        return true;
      }
    }
    return TextInputStream::NextLineView(line);
  }

  std::string ReadAll() override {
    DropPendingLf();
    while (Fill() > 0) DropPendingLf();
    std::string rest = buf_.substr(head_);
    head_ = buf_.size();
    return rest;
  }

  // Asks the file again each time, so text appended meanwhile is seen.
  bool EndOfFile() override {
    for (;;) {
      DropPendingLf();
      if (head_ < buf_.size()) return false;
      if (Fill() == 0) return true;
    }
  }

  void Close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  // Appends what the file has beyond what was read; bytes added.
  size_t Fill() {
    if (fd_ < 0) return 0;
    if (head_ > kChunk && head_ * 2 > buf_.size()) {
      buf_.erase(0, head_);
      head_ = 0;
    }
    const size_t old = buf_.size();
    buf_.resize(old + kChunk);
    ssize_t r;
    do {
      r = ::read(fd_, buf_.data() + old, kChunk);
    } while (r < 0 && errno == EINTR);
    buf_.resize(old + (r > 0 ? static_cast<size_t>(r) : 0));
    if (buf_.size() > textInputPeak.load(std::memory_order_relaxed)) textInputPeak.store(buf_.size(), std::memory_order_relaxed);
    return r > 0 ? static_cast<size_t>(r) : 0;
  }

  // Past the line end at hit (a CR or LF in the buffer).
  void EndLineAt(size_t hit) {
    head_ = hit + 1;
    if (buf_[hit] == '\r') {
      // A LF right after belongs to this line end, also when it arrives later.
      if (head_ < buf_.size())
        head_ += buf_[head_] == '\n';
      else
        skipLf_ = true;
    }
  }

  // Drops the unread text up to the next line end, a buffer at a time.
  void PassOverLine() {
    for (;;) {
      const size_t hit = LineEnd(head_);
      if (hit < buf_.size()) {
        EndLineAt(hit);
        return;
      }
      buf_.clear();
      head_ = 0;
      if (Fill() == 0) return;
    }
  }

  // The first CR or LF from `from` on, the text's size without one.
  size_t LineEnd(size_t from) const {
    const size_t hit = FindEitherByte(buf_, '\r', '\n', from);
    return hit == std::string::npos ? buf_.size() : hit;
  }

  // After a CR, a following LF is part of the same line end, even when it
  // arrives later.
  void DropPendingLf() {
    if (!skipLf_) return;
    if (head_ >= buf_.size() && Fill() == 0) return;
    if (buf_[head_] == '\n') ++head_;
    skipLf_ = false;
  }

  int fd_;
  std::string buf_;
  size_t head_ = 0;
  bool skipLf_ = false;
};

// Collects the text and writes it in large pieces: when the buffer is full,
// on Flush and on Close. A line that must be on disk at once is flushed by
// its caller.
class FileTextOutputStream final : public TextOutputStream {
 public:
  FileTextOutputStream(int fd, size_t capacity)
      : fd_(fd), capacity_(std::max<size_t>(capacity, 2)), buf_(new char[capacity_]) {}
  ~FileTextOutputStream() override { Close(); }

  bool Write(std::string_view text) override { return Put(text); }

  bool WriteLine(std::string_view text) override {
    // Most lines fit as they are: text and line end in one copy.
    if (fd_ >= 0 && !error_ && used_ + text.size() + 2 <= capacity_) {
      std::memcpy(buf_.get() + used_, text.data(), text.size());
      used_ += text.size();
      buf_[used_++] = '\r';
      buf_[used_++] = '\n';
      return true;
    }
    // The line and its end go out together: a write that fails after the
    // line went out without its end would leave it without one.
    if (fd_ < 0 || error_) {
      error_ = true;
      return false;
    }
    if (!Flush()) return false;
    if (text.size() + 2 <= capacity_) return WriteLine(text);
    std::string line;
    line.reserve(text.size() + 2);
    line.append(text).append("\r\n");
    return WriteOut(line.data(), line.size());
  }

  std::span<char> Room(size_t bytes) override {
    if (fd_ < 0 || error_) {
      error_ = true;
      return {};
    }
    if (used_ + bytes > capacity_ && !Flush()) return {};
    if (bytes > capacity_) {
      capacity_ = bytes;
      buf_.reset(new char[capacity_]);  // empty after the flush
    }
    return {buf_.get() + used_, capacity_ - used_};
  }

  void Commit(size_t bytes) override { used_ += std::min(bytes, capacity_ - used_); }

  bool Flush() override {
    if (fd_ < 0) error_ = true;
    if (error_) return false;
    if (used_ > 0) WriteOut(buf_.get(), used_);
    used_ = 0;
    return !error_;
  }

  bool WriteError() const override { return error_; }

  bool Close() override {
    if (fd_ >= 0) {
      Flush();
      if (::close(fd_) != 0) error_ = true;
      fd_ = -1;
    }
    return !error_;
  }

 private:
  // After a failed write nothing more is taken: what follows would not join
  // up with what reached the file.
  bool Put(std::string_view text) {
    if (fd_ < 0 || error_) {
      error_ = true;
      return false;
    }
    if (used_ + text.size() > capacity_ && !Flush()) return false;
    if (text.size() >= capacity_) return WriteOut(text.data(), text.size());
    std::memcpy(buf_.get() + used_, text.data(), text.size());
    used_ += text.size();
    return true;
  }

  // Writes n bytes to the file; one that fails takes back what it added.
  bool WriteOut(const char* p, size_t n) {
    const int64_t before = detail::FileSize(fd_);
    if (!detail::WriteAll(fd_, p, n)) {
      error_ = true;
      detail::TakeBackGrowth(fd_, before);
    }
    return !error_;
  }

  int fd_;
  size_t capacity_;
  std::unique_ptr<char[]> buf_;
  size_t used_ = 0;
  bool error_ = false;
};

size_t textOutputBuffer = 0;  // 0: kTextOutputBuffer

}  // namespace

std::unique_ptr<TextInputStream> detail::MakeTextInputStream(int fd) {
  return std::make_unique<FileTextInputStream>(fd);
}

std::unique_ptr<TextOutputStream> detail::MakeTextOutputStream(int fd) {
  return std::make_unique<FileTextOutputStream>(fd, textOutputBuffer ? textOutputBuffer : kTextOutputBuffer);
}

void detail::SetTextOutputBufferSize(size_t bytes) { textOutputBuffer = bytes; }

size_t detail::TextInputBufferPeak() { return textInputPeak; }
void detail::ResetTextInputBufferPeak() { textInputPeak = 0; }

}  // namespace fw
