// A random-access binary stream over a POSIX file with one buffered window.
//
// The window holds the bytes [start_, start_ + len_) of the file as this
// stream sees them; [dirtyLo_, dirtyHi_) of it is not yet written out. Reads
// and writes inside the window touch only memory. Leaving the window writes
// the dirty part first, so the file is always up to date before it is read
// again, and one stream can be appended to and read back in turn exactly.
// A write call that crosses the end of a window sends the window out with
// its first part; until the rest has followed, the stream remembers where the
// call began, so a failure takes back the part already on disk too. The
// windows themselves stay where sequential writing puts them (one after the
// other from where it began), which the file system writes fastest.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/runtime/posix_io.h"
#include "platform/runtime/utf8.h"

namespace fw {

namespace {

constexpr size_t kWindow = 64 * 1024;
// Far beyond what any file system holds, and far enough below INT64_MAX that
// a position plus a window or a write never overflows.
constexpr int64_t kMaxPosition = int64_t{1} << 62;

uint32_t ToLittle(uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) return v;
  else return __builtin_bswap32(v);
}

class FileBinaryStream final : public BinaryStream {
 public:
  FileBinaryStream(int fd, bool writable)
      : fd_(fd), writable_(writable), buf_(new unsigned char[kWindow]), size_(detail::FileSize(fd)) {}
  ~FileBinaryStream() override { Close(); }

  int64_t Position() const override { return pos_; }
  void SetPosition(int64_t pos) override {
    pos_ = std::clamp<int64_t>(pos, 0, kMaxPosition);
    eof_ = false;
  }
  int64_t Length() const override {
    if (fd_ < 0) return size_;
    return std::max(size_, detail::FileSize(fd_));
  }
  bool EndOfFile() const override { return eof_; }

  float ReadSingle() override {
    uint32_t bits;
    const int64_t off = pos_ - start_;
    if (off >= 0 && static_cast<uint64_t>(off) + 4 <= len_) {
      std::memcpy(&bits, buf_.get() + off, 4);
      pos_ += 4;
    } else if (ReadSlow(&bits, 4) != 4) {
      return 0.0f;
    }
    return std::bit_cast<float>(ToLittle(bits));
  }

  void WriteSingle(float v) override {
    const uint32_t bits = ToLittle(std::bit_cast<uint32_t>(v));
    const int64_t off = pos_ - start_;
    if (writable_ && off >= 0 && static_cast<uint64_t>(off) <= len_ && static_cast<uint64_t>(off) + 4 <= kWindow) {
      const size_t o = static_cast<size_t>(off);
      std::memcpy(buf_.get() + o, &bits, 4);
      MarkWritten(o, o + 4);
    } else {
      WriteOutside(bits);
    }
  }

  std::string ReadPString() override {
    unsigned char n;
    if (ReadBytes(&n, 1) != 1) return std::string();
    std::string s(n, '\0');
    if (ReadBytes(s.data(), n) != n) return std::string();
    return s;
  }

  void WritePString(std::string_view s) override {
    // Cut at a character boundary, never inside a character.
    size_t n = 0;
    while (n < s.size()) {
      const size_t c = detail::Utf8CharLen(s.data() + n, s.size() - n);
      if (n + c > 255) break;
      n += c;
    }
    // The length byte and the text in one write, so a failure never leaves
    // the one without the other.
    unsigned char bytes[256];
    bytes[0] = static_cast<unsigned char>(n);
    std::memcpy(bytes + 1, s.data(), n);
    WriteBytes(bytes, n + 1);
  }

  size_t ReadBytes(void* dst, size_t n) override {
    const int64_t off = pos_ - start_;
    if (off >= 0 && static_cast<uint64_t>(off) + n <= len_) {
      std::memcpy(dst, buf_.get() + off, n);
      pos_ += static_cast<int64_t>(n);
      return n;
    }
    return ReadSlow(dst, n);
  }

  void WriteBytes(const void* src, size_t n) override {
    if (fd_ < 0 || !writable_) {
      writeError_ = true;
      return;
    }
    auto p = static_cast<const unsigned char*>(src);
    const int64_t callStart = pos_;
    bool partSent = false;
    while (n > 0) {
      int64_t off = pos_ - start_;
      if (off < 0 || static_cast<uint64_t>(off) > len_ || static_cast<uint64_t>(off) >= kWindow) {
        if (pos_ == callStart) {
          FlushWindow();
        } else if (!SendPart(callStart, partSent)) {
          pos_ += static_cast<int64_t>(n);  // the rest would follow a gap: it goes with the first part
          return;
        }
        // Start a new, empty window here; it grows with what is written.
        start_ = pos_;
        len_ = 0;
        off = 0;
      }
      const size_t o = static_cast<size_t>(off);
      const size_t take = std::min(n, kWindow - o);
      std::memcpy(buf_.get() + o, p, take);
      MarkWritten(o, o + take);
      p += take;
      n -= take;
    }
  }

  bool Flush() override {
    FlushWindow();
    return !writeError_;
  }
  bool WriteError() const override { return writeError_; }

  bool Close() override {
    if (fd_ >= 0) {
      FlushWindow();
      size_ = Length();
      if (::close(fd_) != 0 && writable_) writeError_ = true;
      fd_ = -1;
      len_ = 0;
      writable_ = false;
    }
    return !writeError_;
  }
  bool IsOpen() const override { return fd_ >= 0; }

 private:
  void MarkWritten(size_t lo, size_t hi) {
    dirtyLo_ = std::min(dirtyLo_, lo);
    dirtyHi_ = std::max(dirtyHi_, hi);
    len_ = std::max(len_, hi);
    pos_ = start_ + static_cast<int64_t>(hi);
    size_ = std::max(size_, pos_);
  }

  // Kept out of line so the per-value path stays small.
  [[gnu::noinline]] void WriteOutside(uint32_t bits) { WriteBytes(&bits, 4); }

  // Sends the dirty part of the window to the file. One that fails takes
  // back what it added to the file's end, and the part of a write whose
  // first part an earlier flush sent (tornFrom_). Between two writes a
  // flush that went through leaves every write whole on disk; inside one
  // (callGoesOn) its rest is still to come.
  bool FlushWindow(bool callGoesOn = false) {
    bool sent = true;
    if (dirtyHi_ > dirtyLo_ && fd_ >= 0) {
      const int64_t before = detail::FileSize(fd_);
      sent = detail::PWriteAll(fd_, buf_.get() + dirtyLo_, dirtyHi_ - dirtyLo_, start_ + static_cast<int64_t>(dirtyLo_));
      if (!sent) {
        // What did not reach the file must not be read back as if it had.
        writeError_ = true;
        detail::TakeBackGrowth(fd_, tornFrom_ >= 0 ? std::min(before, tornFrom_) : before);
        len_ = 0;
        size_ = detail::FileSize(fd_);
      }
    }
    if (!sent || !callGoesOn) tornFrom_ = -1;
    dirtyLo_ = kWindow;
    dirtyHi_ = 0;
    return sent;
  }

  // A write that began at callStart leaves the window with a part of it:
  // from the first part until its rest has followed, a failure cuts the file
  // back to where the write began (or to the file's end before, where it
  // began inside the file).
  [[gnu::noinline]] bool SendPart(int64_t callStart, bool& partSent) {
    const int64_t before = partSent ? 0 : detail::FileSize(fd_);
    if (!FlushWindow(true)) return false;
    if (!partSent) tornFrom_ = std::max(before, callStart);
    partSent = true;
    return true;
  }

  // Reads across windows; stops at the end of the file and then sets EOF.
  [[gnu::noinline]] size_t ReadSlow(void* dst, size_t n) {
    auto p = static_cast<unsigned char*>(dst);
    size_t done = 0;
    while (done < n) {
      const int64_t off = pos_ - start_;
      if (off >= 0 && static_cast<uint64_t>(off) < len_) {
        const size_t take = std::min(n - done, len_ - static_cast<size_t>(off));
        std::memcpy(p + done, buf_.get() + off, take);
        done += take;
        pos_ += static_cast<int64_t>(take);
        continue;
      }
      if (fd_ < 0) break;
      FlushWindow();
      // A window or more goes straight to its destination: one copy instead
      // of two, and the file is up to date after the flush. The window
      // itself stays as it is.
      if (n - done >= kWindow) {
        const size_t got = detail::PReadSome(fd_, p + done, n - done, pos_);
        done += got;
        pos_ += static_cast<int64_t>(got);
        break;
      }
      start_ = pos_;
      len_ = detail::PReadSome(fd_, buf_.get(), kWindow, pos_);
      if (len_ == 0) break;
    }
    if (done < n) eof_ = true;
    return done;
  }

  int fd_;
  bool writable_;
  std::unique_ptr<unsigned char[]> buf_;
  int64_t start_ = 0;  // file offset of the window
  size_t len_ = 0;     // valid bytes in the window
  size_t dirtyLo_ = kWindow, dirtyHi_ = 0;
  int64_t pos_ = 0;
  int64_t size_;  // length as this stream knows it, unwritten data included
  // Where a write began whose first part is on disk and whose rest is still
  // in the window; -1 when every write on disk is whole.
  int64_t tornFrom_ = -1;
  bool eof_ = false;
  bool writeError_ = false;
};

}  // namespace

std::unique_ptr<BinaryStream> detail::MakeBinaryStream(int fd, bool writable) {
  return std::make_unique<FileBinaryStream>(fd, writable);
}

}  // namespace fw
