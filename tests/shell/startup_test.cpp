// The program itself, started as its users start it: its output into a pipe
// whose reader has gone, and under a file size limit its log cannot fit in.
// Either would end it at its first write if it took the signals that come
// with them, as it did when it ignored them only after Qt's start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program, run with its settings in a folder of the test's, no serial
// port, on the offscreen platform, its output into a pipe nobody reads or
// into /dev/null.
class Program {
 public:
  enum class Output { ClosedPipe, Discarded };
  Program(const std::string& folder, const std::vector<std::string>& options, Output output,
          rlim_t fileSizeLimit = RLIM_INFINITY) {
    watch_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ::inotify_add_watch(watch_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE);
    // Everything the child needs is made before it is forked.
    std::vector<std::string> args = {VEKPLOT_PROGRAM};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<std::string> env = {"VEKPLOT_DIR=" + folder, "VEKPLOT_SERIAL_PORTS=", "QT_QPA_PLATFORM=offscreen"};
    for (char** e = environ; *e; ++e) {
      const std::string var = *e;
      if (var.rfind("VEKPLOT_", 0) != 0 && var.rfind("QT_QPA_PLATFORM=", 0) != 0) env.push_back(var);
    }
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int out[2];
    if (output == Output::ClosedPipe) {
      if (::pipe2(out, O_CLOEXEC) != 0) return;
      ::close(out[0]);  // the reader has gone before the first word
    } else {
      out[1] = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      // The test program ignores both signals itself; a program started
      // from a shell takes them as they come.
      ::signal(SIGPIPE, SIG_DFL);
      ::signal(SIGXFSZ, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const int in = ::open("/dev/null", O_RDONLY);
      ::dup2(in, 0);
      ::dup2(out[1], 1);
      ::dup2(out[1], 2);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(out[1]);
    ended_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  }
  ~Program() {
    Stop();
    if (ended_ >= 0) ::close(ended_);
    if (watch_ >= 0) ::close(watch_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Waits, at most a minute, until seen(name, event) holds for a change in
  // the folder; false when the program ended first.
  bool WaitFor(const std::function<bool(const std::string&, uint32_t)>& seen) {
    for (int turn = 0; turn < 600 && Alive(); ++turn) {
      pollfd fds[2] = {{watch_, POLLIN, 0}, {ended_, POLLIN, 0}};
      // Without a descriptor for the program's end, its end is looked for
      // at each tenth of a second.
      if (::poll(fds, ended_ >= 0 ? 2 : 1, 100) <= 0) continue;
      alignas(inotify_event) char buf[4096];
      ssize_t n;
      while ((n = ::read(watch_, buf, sizeof buf)) > 0) {
        for (char* p = buf; p < buf + n;) {
          const auto* e = reinterpret_cast<const inotify_event*>(p);
          if (seen(e->len ? std::string(e->name) : std::string(), e->mask)) return Alive();
          p += sizeof(inotify_event) + e->len;
        }
      }
    }
    return false;
  }
  bool Alive() {
    if (pid_ <= 0 || status_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return !status_;
  }
  // The signals the program ignores, one bit each (bit n - 1 for signal n).
  uint64_t IgnoredSignals() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(in, line);)
      if (line.rfind("SigIgn:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    return 0;
  }
  // Ends a program still running with SIGTERM; its wait status.
  int Stop() {
    if (Alive()) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      status_ = status;
    }
    return status_.value_or(-1);
  }

 private:
  int watch_ = -1;
  int ended_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;  // the wait status, once it ended
};

bool Ignores(uint64_t ignored, int signal) { return (ignored >> (signal - 1)) & 1; }

TEST(StartUp, AnOutputPipeWithoutReaderDoesNotEndTheProgram) {
  TempFolder dir;
  // Qt warns of an unknown style while its application is made, before the
  // main window: that warning meets the closed pipe first.
  Program program(dir.path(), {"-style", "NoSuchStyle"}, Program::Output::ClosedPipe);
  const std::string log = dir.path() + "/terminal.log";
  ASSERT_TRUE(program.WaitFor([&](const std::string& name, uint32_t) {
    return name == "terminal.log" && FileText(log).find("Programm Vekplot neu gestartet.") != std::string::npos;
  })) << "ended with status " << program.Stop();
  const uint64_t ignored = program.IgnoredSignals();
  EXPECT_TRUE(Ignores(ignored, SIGPIPE));
  EXPECT_TRUE(Ignores(ignored, SIGXFSZ));
  const int status = program.Stop();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "ended by itself, status " << status;
}

TEST(StartUp, AFileSizeLimitTheLogCannotFitInDoesNotEndTheProgram) {
  TempFolder dir;
  const std::string log = dir.path() + "/terminal.log";
  std::string older;
  while (older.size() < 300000) older += "2024-05-06 07:08:09  -  an older entry\r\n";
  std::ofstream(log, std::ios::binary) << older;
  Program program(dir.path(), {}, Program::Output::Discarded, 200000);
  // The new log is written beside the old one and given up when the limit
  // stops it (the write failed, and its writer went on); a program that died
  // of the limit would have left it there.
  ASSERT_TRUE(program.WaitFor([](const std::string& name, uint32_t event) {
    return (event & IN_DELETE) && name.rfind("terminal.log.tmp", 0) == 0;
  })) << "ended with status " << program.Stop();
  const int status = program.Stop();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "ended by itself, status " << status;
  EXPECT_EQ(FileText(log), older);
}

}  // namespace
