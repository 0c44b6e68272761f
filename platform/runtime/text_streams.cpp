// Line-oriented text input and unbuffered text output over POSIX files.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/runtime/byte_search.h"
#include "platform/runtime/posix_io.h"

namespace fw {

namespace {

constexpr size_t kChunk = 64 * 1024;

class FileTextInputStream final : public TextInputStream {
 public:
  explicit FileTextInputStream(int fd) : fd_(fd) {}
  ~FileTextInputStream() override { Close(); }

  std::string ReadLine() override { return std::string(ReadLineView()); }

  std::string_view ReadLineView() override {
    size_t scan = head_;
    for (;;) {
      DropPendingLf();
      if (scan < head_) scan = head_;
      const size_t hit = LineEnd(scan);
      if (hit == buf_.size()) {
        scan = buf_.size();
        const size_t before = head_;
        if (Fill() > 0) {
          scan -= before - head_;  // Fill may have moved the unread text to the front
          continue;
        }
        const std::string_view line = std::string_view(buf_).substr(head_);
        head_ = buf_.size();
        return line;
      }
      const std::string_view line = std::string_view(buf_).substr(head_, hit - head_);
      head_ = hit + 1;
      if (buf_[hit] == '\r') skipLf_ = true;  // a LF right after belongs to this line end
      return line;
    }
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
    return r > 0 ? static_cast<size_t>(r) : 0;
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

class FileTextOutputStream final : public TextOutputStream {
 public:
  explicit FileTextOutputStream(int fd) : fd_(fd) {}
  ~FileTextOutputStream() override { Close(); }

  bool Write(std::string_view text) override { return Put(text.data(), text.size()); }

  bool WriteLine(std::string_view text) override {
    std::string line;
    line.reserve(text.size() + 2);
    line.append(text);
    line.append("\r\n");
    return Put(line.data(), line.size());
  }

  bool WriteError() const override { return error_; }

  bool Close() override {
    if (fd_ >= 0) {
      if (::close(fd_) != 0) error_ = true;
      fd_ = -1;
    }
    return !error_;
  }

 private:
  bool Put(const char* data, size_t n) {
    if (fd_ < 0 || !detail::WriteAll(fd_, data, n)) {
      error_ = true;
      return false;
    }
    return true;
  }

  int fd_;
  bool error_ = false;
};

}  // namespace

std::unique_ptr<TextInputStream> detail::MakeTextInputStream(int fd) {
  return std::make_unique<FileTextInputStream>(fd);
}

std::unique_ptr<TextOutputStream> detail::MakeTextOutputStream(int fd) {
  return std::make_unique<FileTextOutputStream>(fd);
}

}  // namespace fw
