#pragma once
// File references and streams. Failures answer nullptr (or false); nothing
// here throws on a missing, unreadable or full file.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace fw {

class BinaryStream;
class TextInputStream;
class TextOutputStream;

// The folder that bare names such as "terminal.cfg" live in: $VEKPLOT_DIR when
// set; otherwise the program's own folder; where that is not writable, the
// user's configuration folder for the program (created when needed).
std::string AppFolder();

// A reference to a file by absolute path; the file need not exist.
class FolderItem {
 public:
  FolderItem() = default;
  explicit FolderItem(std::string absolutePath);
  bool IsValid() const { return !path_.empty(); }
  bool Exists() const;
  // True for a plain file (after following links); false for a folder, a
  // named pipe, a device, a socket or a missing file.
  bool IsRegularFile() const;
  int64_t Length() const;  // 0 when missing
  std::string Name() const;  // the last path component
  const std::string& AbsolutePath() const { return path_; }
  bool Delete() const;
  // The file type name is stored for the dialogs, unused here.
  std::unique_ptr<BinaryStream> CreateBinaryFile(std::string_view fileType = "any") const;  // replaces
  std::unique_ptr<BinaryStream> OpenAsBinaryFile(bool writable) const;
  std::unique_ptr<TextOutputStream> CreateTextFile() const;  // replaces
  std::unique_ptr<TextOutputStream> AppendToTextFile() const;
  std::unique_ptr<TextInputStream> OpenAsTextFile() const;

 private:
  std::string path_;
};

// A bare name is looked up in AppFolder(); a name with a "/" is a path
// (relative paths against the working directory).
FolderItem GetFolderItem(std::string_view nameOrPath);

// Writes content to a temporary file beside the target and renames it over
// the target, so a crash or a full disk never leaves the target truncated.
bool ReplaceFileAtomically(const FolderItem& target, std::string_view content);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const FolderItem& file, std::string& content);

// Random-access binary stream with a 64-bit position. Buffered, yet exact when
// one stream is written and read in turn at changing positions. Reading past
// the end gives 0 / "" and sets EOF; nothing outside the file is ever read.
class BinaryStream {
 public:
  virtual ~BinaryStream();
  virtual int64_t Position() const = 0;
  virtual void SetPosition(int64_t pos) = 0;
  virtual int64_t Length() const = 0;
  virtual bool EndOfFile() const = 0;  // true after a read that went past the end (the EOF property)
  // Little-endian IEEE binary32.
  virtual float ReadSingle() = 0;
  virtual void WriteSingle(float v) = 0;
  // One length byte and that many bytes; a longer text is cut to 255 bytes at
  // a character boundary.
  virtual std::string ReadPString() = 0;
  virtual void WritePString(std::string_view s) = 0;
  virtual size_t ReadBytes(void* dst, size_t n) = 0;  // answers bytes read
  virtual void WriteBytes(const void* src, size_t n) = 0;
  // Sends buffered writes to the file; false when any write so far failed.
  virtual bool Flush() = 0;
  // True once a write (or the flush of one) failed, for example on a full disk.
  virtual bool WriteError() const = 0;
  virtual bool Close() = 0;  // flushes; false when a write failed
  virtual bool IsOpen() const = 0;
};

// Line-oriented text input. CR LF, CR and LF each end a line; the line end is
// not returned; a final line end gives no extra empty line. EOF is live: a file
// still being written by someone else can be followed.
class TextInputStream {
 public:
  virtual ~TextInputStream();
  virtual std::string ReadLine() = 0;
  // The same line without a copy: valid until the next read of the stream.
  virtual std::string_view ReadLineView() = 0;
  virtual std::string ReadAll() = 0;  // byte for byte, from the current point
  virtual bool EndOfFile() = 0;  // the EOF property
  virtual void Close() = 0;
};

// Text output, flushed after each call. WriteLine adds CR LF.
class TextOutputStream {
 public:
  virtual ~TextOutputStream();
  virtual bool Write(std::string_view text) = 0;
  virtual bool WriteLine(std::string_view text) = 0;
  virtual bool WriteError() const = 0;
  virtual bool Close() = 0;
};

}  // namespace fw
