#pragma once
// Output targets a writer must refuse or must not leave behind: a named pipe
// whose reader holds it open and never reads (a write into it would block
// once its buffer is full, and die of a broken pipe once the reader goes),
// the temporary file a whole-file writer keeps beside its target until the
// file is complete, and a stream left open on either.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

class ReadingPipe {
 public:
  explicit ReadingPipe(const std::string& path) : path_(path) {
    if (::mkfifo(path.c_str(), 0600) == 0) reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  }
  ~ReadingPipe() { CloseReader(); }
  ReadingPipe(const ReadingPipe&) = delete;
  ReadingPipe& operator=(const ReadingPipe&) = delete;
  bool Ready() const { return reader_ >= 0; }
  // Whether anything was written into the pipe (takes one byte of it).
  bool Received() const {
    char c;
    return reader_ >= 0 && ::read(reader_, &c, 1) == 1;
  }
  void CloseReader() {
    if (reader_ >= 0) ::close(reader_);
    reader_ = -1;
  }
  // Still the pipe it was made as.
  bool StillAPipe() const {
    struct stat st{};
    return ::lstat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
  }

 private:
  std::string path_;
  int reader_ = -1;
};

// The temporary files in a folder that stand for `name` (named after it,
// ".tmp" and a number), sorted; none once the writer has put its file in
// place or given it up.
inline std::vector<std::string> PendingFilesOf(const std::string& folder, const std::string& name) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const std::string n = e.path().filename().string();
    if (n.rfind(name + ".tmp", 0) == 0) found.push_back(e.path().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Every temporary file in a folder, whatever it stands for.
inline std::vector<std::string> PendingFilesIn(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().filename().string().find(".tmp") != std::string::npos) found.push_back(e.path().string());
  return found;
}

// The files this process holds open that are `name` in `folder` or its
// temporary files, as the system names them: one removed while still open
// stays listed (with " (deleted)"), so a stream left open on a temporary
// file that is gone is seen too.
inline std::vector<std::string> OpenFilesOf(const std::string& folder, const std::string& name) {
  char real[PATH_MAX];
  if (!::realpath(folder.c_str(), real)) return {};
  const std::string prefix = std::string(real) + "/" + name;
  std::vector<std::string> open;
  DIR* d = ::opendir("/proc/self/fd");
  if (!d) return open;
  while (const dirent* e = ::readdir(d)) {
    char target[PATH_MAX];
    const std::string link = std::string("/proc/self/fd/") + e->d_name;
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<size_t>(n)).rfind(prefix, 0) == 0)
      open.emplace_back(target, static_cast<size_t>(n));
  }
  ::closedir(d);
  return open;
}
