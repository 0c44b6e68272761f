// File references, the application folder and whole-file helpers.
#include "platform/runtime/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/runtime/posix_io.h"
#include "platform/runtime/text.h"

namespace fw {

namespace detail {

int OpenFile(const char* path, int flags, unsigned mode) {
  int fd;
  // Opened without blocking, so a named pipe without a writer (or a device
  // that waits for a carrier) can never stall the caller; blocking I/O is
  // restored once the file is open.
  do {
    fd = ::open(path, flags | O_CLOEXEC | O_NONBLOCK, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st{};
  // A folder can be opened read-only without an error, so it has to be turned away here; callers
  // see the same -1 as for a failed open.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  // The flags are read back and only O_NONBLOCK is cleared, so an O_APPEND from the caller stays
  // in force.
  const int status = ::fcntl(fd, F_GETFL);
  if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

bool WriteAll(int fd, const void* data, size_t n) {
  auto p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    // A result of 0 counts as a failure too, since retrying without progress could loop forever. A
    // short write is no failure: 600 of 1000 bytes taken leaves 400 for the next round.
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool PWriteAll(int fd, const void* data, size_t n, int64_t offset) {
  auto p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::pwrite(fd, p, n, static_cast<off_t>(offset));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
    offset += w;
  }
  return true;
}

// Keeps reading until n bytes are there, the file ends or an error occurs. The caller cannot tell
// the last two apart: both give a count below n.
size_t PReadSome(int fd, void* data, size_t n, int64_t offset) {
  auto p = static_cast<char*>(data);
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, p + got, n - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  return got;
}

// Answers 0 for a pipe, a device or a failed fstat as well, so 0 does not prove an empty file.
int64_t FileSize(int fd) {
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<int64_t>(st.st_size);
}

void TakeBackGrowth(int fd, int64_t sizeBefore) {
  if (FileSize(fd) > sizeBefore) (void)::ftruncate(fd, static_cast<off_t>(sizeBefore));
}

}  // namespace detail

namespace {

// Creating a file in a folder takes both write and search permission. The empty name that
// ProgramFolder gives on failure is rejected here.
bool IsWritableFolder(const std::string& dir) { return !dir.empty() && ::access(dir.c_str(), W_OK | X_OK) == 0; }

std::string WorkingFolder() {
  std::string buf(4096, '\0');
  for (;;) {
    if (::getcwd(buf.data(), buf.size())) return std::string(buf.c_str());
    // ERANGE means the path did not fit, and the buffer doubles from 4096 to 8192 and so on. Other
    // errors, such as a removed working folder, fall back to the root.
    if (errno != ERANGE) return "/";
    buf.resize(buf.size() * 2);
  }
}

std::string MakeAbsolute(std::string_view path) {
  if (!path.empty() && path[0] == '/') return std::string(path);
  std::string base = WorkingFolder();
  // The parts are only joined as text: ".." and links stay in the result. The test avoids a double
  // slash when the working folder is "/".
  if (base.empty() || base.back() != '/') base += '/';
  base.append(path);
  return base;
}

std::string ProgramFolder() {
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  // readlink cuts a long path without an error, so a completely filled buffer may hold only part
  // of it and counts as a failure.
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return std::string();
  buf.resize(static_cast<size_t>(n));
  const size_t slash = buf.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : buf.substr(0, slash);
}

// Creates dir and its missing parents; true when it exists afterwards.
bool MakeFolders(const std::string& dir) {
  for (size_t i = 1; i <= dir.size(); ++i) {
    // Stops at each "/" and at the end: "/a/b" makes "/a" at i = 2 and "/a/b" at i = 4. Starting
    // at 1 skips the root.
    if (i < dir.size() && dir[i] != '/') continue;
    const std::string part = dir.substr(0, i);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  // EEXIST is also what mkdir gives when a plain file has the name, so only this test shows that a
  // folder is there.
  struct stat st{};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && home[0] ? home : "/tmp") + "/.config";
  }
  std::string dir = base + "/vekplot";
  // The name is returned even when the folder could not be made; opening a file in it then fails
  // in the usual way.
  MakeFolders(dir);
  return dir;
}

}  // namespace

std::string AppFolder() {
  // A variable that is set but empty counts as unset. The environment is read again on each call,
  // so a change takes effect at once.
  if (const char* env = std::getenv("VEKPLOT_DIR"); env && env[0]) {
    std::string dir = MakeAbsolute(env);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
  }
  std::string own = ProgramFolder();
  if (IsWritableFolder(own)) return own;
  return ConfigFolder();
}

FolderItem::FolderItem(std::string absolutePath) : path_(std::move(absolutePath)) {}

bool FolderItem::Exists() const {
  struct stat st{};
  return IsValid() && ::stat(path_.c_str(), &st) == 0;
}

bool FolderItem::IsRegularFile() const {
  struct stat st{};
  return IsValid() && ::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t FolderItem::Length() const {
  struct stat st{};
  if (!IsValid() || ::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<int64_t>(st.st_size);
}

std::string FolderItem::Name() const {
  const size_t slash = path_.rfind('/');
  return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

bool FolderItem::Delete() const {
  if (!IsValid()) return false;
  struct stat st{};
  // lstat does not follow links, so a link is removed itself, its target left alone, even when
  // that target is missing. A folder goes only when it is empty, as rmdir demands.
  if (::lstat(path_.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) ? ::rmdir(path_.c_str()) == 0 : ::unlink(path_.c_str()) == 0;
}

std::unique_ptr<BinaryStream> FolderItem::CreateBinaryFile(std::string_view) const {
  if (!IsValid()) return nullptr;
  // Opened for reading too, because the stream refills its window from this same descriptor when
  // written data is read back.
  const int fd = detail::OpenFile(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC);
  return fd < 0 ? nullptr : detail::MakeBinaryStream(fd, true);
}

std::unique_ptr<BinaryStream> FolderItem::OpenAsBinaryFile(bool writable) const {
  if (!IsValid()) return nullptr;
  const int fd = detail::OpenFile(path_.c_str(), writable ? O_RDWR : O_RDONLY);
  return fd < 0 ? nullptr : detail::MakeBinaryStream(fd, writable);
}

std::unique_ptr<TextOutputStream> FolderItem::CreateTextFile() const {
  if (!IsValid()) return nullptr;
  const int fd = detail::OpenFile(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  return fd < 0 ? nullptr : detail::MakeTextOutputStream(fd);
}

std::unique_ptr<TextOutputStream> FolderItem::AppendToTextFile() const {
  if (!IsValid()) return nullptr;
  // With O_APPEND each write lands at the current end of the file, even when another process has
  // extended it meanwhile.
  const int fd = detail::OpenFile(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND);
  return fd < 0 ? nullptr : detail::MakeTextOutputStream(fd);
}

std::unique_ptr<TextInputStream> FolderItem::OpenAsTextFile() const {
  if (!IsValid()) return nullptr;
  const int fd = detail::OpenFile(path_.c_str(), O_RDONLY);
  return fd < 0 ? nullptr : detail::MakeTextInputStream(fd);
}

FolderItem GetFolderItem(std::string_view nameOrPath) {
  if (nameOrPath.empty()) return FolderItem();
  if (nameOrPath.find('/') != std::string_view::npos) return FolderItem(MakeAbsolute(nameOrPath));
  std::string dir = AppFolder();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return FolderItem(dir + std::string(nameOrPath));
}

namespace {

// The longest part of a name a temporary name takes over: with ".tmp" and
// its numbers it stays within the 255 bytes a file name may have.
constexpr size_t kTempNameBase = 200;

// The folder a path lies in.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Creates a new file under a free name beside path, with the mode, owner and
// group of an existing file at path as far as the process may give them; -1
// on failure, the name in temp.
int CreateSibling(const std::string& path, std::string& temp) {
  static std::atomic<unsigned> counter{0};
  const size_t nameAt = path.rfind('/') + 1;  // npos + 1 == 0: a bare name
  std::string_view name = std::string_view(path).substr(nameAt);
  if (name.size() > kTempNameBase) name = name.substr(0, CharCutBefore(name, kTempNameBase));
  const std::string base = path.substr(0, nameAt) + std::string(name);
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = base + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    fd = detail::OpenFile(temp.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno != EEXIST) return -1;
  }
  if (fd < 0) return -1;
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    // Root keeps the owner and group; any other user may give a file only a
    // group of its own. The mode comes after: a change of owner clears the
    // set-user and set-group bits.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    ::fchmod(fd, st.st_mode & 07777);
  }
  return fd;
}

// Whether the rename over an existing file at path would be allowed by its
// folder: one whose sticky bit is set lets only the file's owner, the
// folder's owner and root replace it.
bool FolderLetsReplace(const std::string& path) {
  const std::string dir = FolderOf(path);
  struct stat file{}, folder{};
  if (::lstat(path.c_str(), &file) != 0 || ::stat(dir.c_str(), &folder) != 0) return true;  // the creation decides
  if (!(folder.st_mode & S_ISVTX)) return true;
  const uid_t me = ::geteuid();
  return me == 0 || me == file.st_uid || me == folder.st_uid;
}

// Renames temp over path, made durable when `durable`; on failure temp is
// removed.
bool RenameOver(const std::string& temp, const std::string& path, bool durable) {
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  if (!durable) return true;
  const std::string dir = FolderOf(path);
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace

bool SameFile(const FolderItem& a, const FolderItem& b) {
  struct stat sa{}, sb{};
  // Inode numbers repeat between devices, so both values must match. Two equal paths to a missing
  // file give false.
  return a.IsValid() && b.IsValid() && ::stat(a.AbsolutePath().c_str(), &sa) == 0 &&
         ::stat(b.AbsolutePath().c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// --- held files and the check of an output target

namespace {

// A held file by its identity when it was taken, and by its name, whose file
// may have been replaced since (an editor saves a new file under the old
// name, and the program reads that name again). The entry keeps the file
// open, so its identity cannot pass to a new file while it is held: a held
// file deleted meanwhile would otherwise lend its inode number to the next
// file made (the log, for one).
struct HeldEntry {
  uint64_t id;
  int fd;
  bool known;
  dev_t dev;
  ino_t ino;
  std::string path;
};

std::mutex heldMutex;
std::vector<HeldEntry>& HeldEntries() {
  static std::vector<HeldEntry> entries;
  return entries;
}
uint64_t nextHeldId = 1;

}  // namespace

HeldFile::HeldFile(const FolderItem& file) {
  if (!file.IsValid()) return;
  // Only a plain file is opened (opening a device need not be harmless);
  // anything else is held by its name alone.
  const int fd = file.IsRegularFile() ? detail::OpenFile(file.AbsolutePath().c_str(), O_RDONLY) : -1;
  struct stat st{};
  const bool known = fd >= 0 && ::fstat(fd, &st) == 0;
  const std::lock_guard<std::mutex> lock(heldMutex);
  id_ = nextHeldId++;
  HeldEntries().push_back({id_, fd, known, st.st_dev, st.st_ino, file.AbsolutePath()});
}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
  if (this != &other) {
    Release();
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void HeldFile::Release() {
  if (id_ == 0) return;
  const std::lock_guard<std::mutex> lock(heldMutex);
  auto& entries = HeldEntries();
  const auto it = std::find_if(entries.begin(), entries.end(), [this](const HeldEntry& e) { return e.id == id_; });
  if (it != entries.end()) {
    if (it->fd >= 0) ::close(it->fd);
    entries.erase(it);
  }
  id_ = 0;
}

bool OutputTargetAllowed(const FolderItem& target) {
  if (!target.IsValid()) return false;
  struct stat st{};
  // Nothing there yet: the creation decides. Anything else that hides what
  // is there (a loop of links, a folder that may not be searched) refuses.
  if (::stat(target.AbsolutePath().c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode)) return false;
  const std::lock_guard<std::mutex> lock(heldMutex);
  for (const HeldEntry& h : HeldEntries()) {
    if (h.known && h.dev == st.st_dev && h.ino == st.st_ino) return false;
    struct stat now{};
    if (::stat(h.path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) return false;
  }
  return true;
}

FolderItem LinkTarget(const FolderItem& name) {
  if (!name.IsValid()) return name;
  std::string path = name.AbsolutePath();
  // As many links of links as the system itself follows.
  for (int hops = 0; hops < 40; ++hops) {
    std::string to(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
    if (n <= 0 || static_cast<size_t>(n) >= to.size()) break;
    to.resize(static_cast<size_t>(n));
    if (to[0] != '/') to = path.substr(0, path.rfind('/') + 1) + to;
    path = std::move(to);
  }
  return FolderItem(path);
}

// --- whole files

bool ReplaceFileAtomically(const FolderItem& target, std::string_view content) {
  PendingFile pending(target);
  std::unique_ptr<BinaryStream> out = pending.CreateBinaryFile();
  if (!out) return false;
  out->WriteBytes(content.data(), content.size());
  return out->Close() && pending.Commit();
}

int PendingFile::CreateTemporary() {
  if (!target_.IsValid() || temp_.IsValid() || !OutputTargetAllowed(target_)) return -1;
  const FolderItem replaced = LinkTarget(target_);
  // A file its owner made read-only is not replaced behind its back, as
  // writing into it would not be allowed either.
  if (replaced.Exists() && ::access(replaced.AbsolutePath().c_str(), W_OK) != 0) return -1;
  // Another user's file in a shared folder: the rename at the end would be
  // refused, after the whole file was written; found out before.
  if (replaced.Exists() && !FolderLetsReplace(replaced.AbsolutePath())) return -1;
  std::string temp;
  const int fd = CreateSibling(replaced.AbsolutePath(), temp);
  if (fd < 0) return -1;
  replaced_ = replaced;
  temp_ = FolderItem(temp);
  return fd;
}

std::unique_ptr<BinaryStream> PendingFile::CreateBinaryFile() {
  const int fd = CreateTemporary();
  return fd < 0 ? nullptr : detail::MakeBinaryStream(fd, true);
}

std::unique_ptr<TextOutputStream> PendingFile::CreateTextFile() {
  const int fd = CreateTemporary();
  return fd < 0 ? nullptr : detail::MakeTextOutputStream(fd);
}

bool PendingFile::Commit() {
  if (!temp_.IsValid()) return false;
  const std::string temp = temp_.AbsolutePath();
  temp_ = FolderItem();
  // Where an older file is replaced, the new content reaches the disk before
  // the name does, so a crash in between cannot cost the older file. A new
  // name risks nothing of that kind, and is spared the wait.
  const bool replacing = replaced_.Exists();
  bool synced = true;
  if (replacing) {
    const int fd = detail::OpenFile(temp.c_str(), O_RDONLY);
    synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
  }
  // The target may have become a file the program holds meanwhile.
  if (!synced || !OutputTargetAllowed(replaced_)) {
    ::unlink(temp.c_str());
    return false;
  }
  return RenameOver(temp, replaced_.AbsolutePath(), replacing);
}

void PendingFile::Abandon() {
  if (temp_.IsValid()) temp_.Delete();
  temp_ = FolderItem();
}

// --- growing files

namespace {

// The checked target opened for writing, created anew; -1 when refused, when
// it cannot be opened, or when it is no plain file by now.
int OpenGrowing(const FolderItem& target, int flags) {
  if (!target.IsValid() || !OutputTargetAllowed(target)) return -1;
  const int fd = detail::OpenFile(target.AbsolutePath().c_str(), flags | O_CREAT | O_TRUNC);
  if (fd < 0) return -1;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::unique_ptr<BinaryStream> CreateGrowingBinaryFile(const FolderItem& target) {
  const int fd = OpenGrowing(target, O_RDWR);
  return fd < 0 ? nullptr : detail::MakeBinaryStream(fd, true);
}

std::unique_ptr<TextOutputStream> CreateGrowingTextFile(const FolderItem& target) {
  const int fd = OpenGrowing(target, O_WRONLY);
  return fd < 0 ? nullptr : detail::MakeTextOutputStream(fd);
}

void IgnoreWriteSignals() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

bool ReadWholeFile(const FolderItem& file, std::string& content, size_t maxBytes) {
  if (!file.IsRegularFile()) return false;
  const int fd = detail::OpenFile(file.AbsolutePath().c_str(), O_RDONLY);
  if (fd < 0) return false;
  // The file may have been swapped for another kind since the test above.
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string data;
  // The limit also caps the reservation, so a huge file that will be refused does not claim its
  // full size in memory first.
  data.reserve(std::min(static_cast<size_t>(detail::FileSize(fd)), maxBytes));
  char buf[65536];
  bool ok = true;
  for (;;) {
    const ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) ok = false;
    if (r <= 0) break;
    // Subtracting cannot wrap, as data never exceeds maxBytes, while a sum could overflow at the
    // SIZE_MAX default. With a limit of 70000, a first block of 65536 leaves 4464, and a next
    // block of 5000 is refused.
    if (static_cast<size_t>(r) > maxBytes - data.size()) {
      ok = false;  // larger than allowed: not read at all
      break;
    }
    data.append(buf, static_cast<size_t>(r));
  }
  ::close(fd);
  if (!ok) return false;
  // Assigned only after a complete read, so on failure the caller's string keeps its old value.
  content = std::move(data);
  return true;
}

BinaryStream::~BinaryStream() = default;
TextInputStream::~TextInputStream() = default;

bool TextInputStream::NextLineView(std::string_view* line) {
  // At the end *line is left as it was, so it may be used only after a true answer.
  if (EndOfFile()) return false;
  *line = ReadLineView();
  return true;
}
TextOutputStream::~TextOutputStream() = default;

}  // namespace fw
