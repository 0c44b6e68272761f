#pragma once
// Lets the test's files grow to a fixed size only, as a disk that fills up.
// The limit is the whole process's, so it is set for the length of a scope
// only. What a write past it does is left to the program: its start-up
// makes it fail with EFBIG (fw::IgnoreWriteSignals, which the window tests'
// main calls first, as the program's does, and a runtime test itself);
// without that the test ends with SIGXFSZ, as the program would.
#include <sys/resource.h>

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
};
