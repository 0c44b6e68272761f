#pragma once
// File references and streams. Failures answer nullptr (or false); nothing
// here throws on a missing, unreadable or full file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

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

// Whether two references name the same existing file (device and inode, after
// following links), so a hard link, a symbolic link or another spelling of a
// name on a case-insensitive volume counts as the same file.
bool SameFile(const FolderItem& a, const FolderItem& b);

// --- Writing: one discipline for every file the program writes.
//
// A target is checked before anything opens it for writing (OutputTargetAllowed).
// A whole file (an export, a conversion, the settings, the log) is written
// under a temporary name beside it and put in place only when complete
// (PendingFile, ReplaceFileAtomically), so no failure costs an older file of
// that name. A file that grows while it is read (a measurement run, a
// capture) is written in place (CreateGrowingBinaryFile,
// CreateGrowingTextFile); its writer checks every write, flush and close.

// A file the program holds open or loaded (a loaded measurement, the File
// Former's input, a running measurement), as long as this object holds it:
// no output may be written onto it, under any of its names.
class HeldFile {
 public:
  HeldFile() = default;
  explicit HeldFile(const FolderItem& file);
  ~HeldFile() { Release(); }
  HeldFile(HeldFile&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  HeldFile& operator=(HeldFile&& other) noexcept;
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  void Release();
  bool Holds() const { return id_ != 0; }

 private:
  uint64_t id_ = 0;
};

// The one check of an output target: false for a target that exists and is
// no plain file (a pipe, a device, a socket, a folder, or a link to one),
// which might block the writer, swallow the output or never end; and for the
// same file as one the program holds (HeldFile), which the output would
// destroy. A target that does not exist yet is allowed (its folder decides);
// one that cannot be looked at (a loop of links, say) is refused.
bool OutputTargetAllowed(const FolderItem& target);

// The file a name stands for when the name is a symbolic link (links of
// links followed; a relative link read from the link's folder), so a whole
// file is replaced where the link points and the link stays. Any other name
// is itself.
FolderItem LinkTarget(const FolderItem& name);

// Writes content to a temporary file beside the target (beside the file a
// link names) and renames it over that file, so a crash or a full disk never
// leaves the target truncated. False, with nothing changed, when the target
// is refused (OutputTargetAllowed) or any step failed.
bool ReplaceFileAtomically(const FolderItem& target, std::string_view content);

// A file written under a temporary name beside its target (beside the file a
// link names) and renamed over it only once it is complete, so a failed write
// never costs an older file of the target's name. Destroyed without Commit
// (a failure, a cancel, a closed window), it removes the temporary file.
class PendingFile {
 public:
  explicit PendingFile(FolderItem target) : target_(std::move(target)) {}
  ~PendingFile() { Abandon(); }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  // Creates the temporary file, with the mode of an existing target and its
  // owner and group as far as the process may give them (a user who is not
  // root: the group, where the user is one of its members); nullptr when the
  // target is refused (OutputTargetAllowed), is a file the user may not
  // write or, in a folder whose sticky bit keeps files to their owners (a
  // shared folder for temporary files), may not replace, or the folder takes
  // no new file.
  std::unique_ptr<BinaryStream> CreateBinaryFile();
  std::unique_ptr<TextOutputStream> CreateTextFile();
  // Once the stream is closed without error: the temporary file renamed over
  // the target (an older file there is kept until the new content is on the
  // disk, a crash between the two steps costs neither). False when there is none,
  // the target is refused by now, or a step failed; the temporary file is
  // gone either way.
  bool Commit();
  // Removes the temporary file now.
  void Abandon();
  const FolderItem& Temporary() const { return temp_; }

 private:
  int CreateTemporary();
  FolderItem target_;
  FolderItem replaced_;  // the file the temporary one goes over: the target, or the file its link names
  FolderItem temp_;
};

// A file that grows in place: the target, once checked (OutputTargetAllowed),
// created anew (an existing plain file is replaced); nullptr when it is
// refused or cannot be created.
std::unique_ptr<BinaryStream> CreateGrowingBinaryFile(const FolderItem& target);
std::unique_ptr<TextOutputStream> CreateGrowingTextFile(const FolderItem& target);

// Makes a write into a pipe whose reader has gone (EPIPE) and a write past
// the file size limit the program was started with (EFBIG, `ulimit -f`)
// errors their writer sees and says, instead of the signals that would end
// the program. The start-up calls it first, before anything can write (Qt's
// first warning included); calling it again does no harm.
void IgnoreWriteSignals();

// Reads a whole plain file; false when it cannot be opened or read, when it
// holds more than maxBytes, or when it is no plain file (also behind a link):
// a pipe or a device may never end, or never answer.
bool ReadWholeFile(const FolderItem& file, std::string& content, size_t maxBytes = SIZE_MAX);

// Random-access binary stream with a 64-bit position. Buffered, yet exact when
// one stream is written and read in turn at changing positions. Reading past
// the end gives 0 / "" and sets EOF; nothing outside the file is ever read.
// A write (a float, a text, a run of bytes) that fails (a full disk, the
// file size limit) takes back what it added past the file's end, also the
// part of it that reached the disk before, where it crossed the end of the
// stream's buffer; so a file written at its end ends with the last write
// that succeeded whole. Bytes a failed write put over the file's earlier
// content are not taken back.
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
  // The next line into *line (as ReadLineView) when it holds at most
  // maxBytes; a longer line is passed over up to its line end without being
  // held, so memory stays bounded whatever the input: false, *line empty.
  virtual bool ReadLineWithin(size_t maxBytes, std::string_view* line) = 0;
  virtual std::string ReadAll() = 0;  // byte for byte, from the current point
  virtual bool EndOfFile() = 0;  // the EOF property
  // Not EndOfFile, and then the next line into *line (as ReadLineView): one
  // call a line for a loop over all lines.
  virtual bool NextLineView(std::string_view* line);
  virtual void Close() = 0;
};

// Text output, buffered: the text reaches the file when the buffer is full
// (1 MiB), on Flush and on Close. A write error is answered by the call that
// hits it (false), and by every later call and Close; the failed write takes
// back what it added to a plain file, so a file flushed line by line ends
// with a whole line. WriteLine adds CR LF.
class TextOutputStream {
 public:
  virtual ~TextOutputStream();
  virtual bool Write(std::string_view text) = 0;
  virtual bool WriteLine(std::string_view text) = 0;
  // For bulk text formatted in place: the free part of the buffer, at least
  // `bytes` long (the buffered text goes out first when it lacks the room; a
  // smaller buffer grows). Empty after a write error. Nothing written there
  // is text until Commit takes it.
  virtual std::span<char> Room(size_t bytes) = 0;
  // The first `bytes` of the last Room are text now, as if written.
  virtual void Commit(size_t bytes) = 0;
  // Sends the buffered text to the file now; false when any write failed.
  virtual bool Flush() = 0;
  virtual bool WriteError() const = 0;
  virtual bool Close() = 0;  // flushes; false when any write failed
};

namespace detail {
// For tests: the buffer of text output streams created from now on (0: the
// default), so a test can watch a text arrive at the file in pieces.
void SetTextOutputBufferSize(size_t bytes);
// For tests: the most bytes any text input stream has held at once since the
// last reset.
size_t TextInputBufferPeak();
void ResetTextInputBufferPeak();
}  // namespace detail

}  // namespace fw
