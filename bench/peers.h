#pragma once
// What the benchmarks that compare with another program share: running the
// peer as a child and reading the figures it prints, the median of several
// runs, and the peak memory of this process over one piece of work.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

// A fresh folder of its own under the temporary folder for one benchmark
// program's data, removed at the end of the run. prefix names the program.
inline const std::string& ScratchFolder(const char* prefix) {
  struct Folder {
    std::string path;
    explicit Folder(const char* prefix) {
      std::string t = (std::filesystem::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
      if (::mkdtemp(t.data())) path = t;
    }
    ~Folder() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder(prefix);
  return folder.path;
}

// A size for the data from the environment, the default when unset (the
// short CI run uses the defaults; full sizes are given by hand).
inline long long SizeFromEnv(const char* name, long long fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  const long long v = std::atoll(text);
  return v > 0 ? v : fallback;
}

// The median of the times of several runs (the mean of the two middle ones
// for an even count, as Python's statistics.median takes it): both sides of a
// ratio take it, so one lucky or unlucky run sways neither. 0 without runs.
inline double Median(std::vector<double> times) {
  if (times.empty()) return 0.0;
  const size_t mid = times.size() / 2;
  std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(mid), times.end());
  const double upper = times[mid];
  if (times.size() % 2) return upper;
  return (*std::max_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(mid)) + upper) / 2;
}

// The Python that has the distribution's numpy (scripts/setup.sh installs
// python3-numpy), run without the machine's OpenBLAS tuning variables so the
// peer runs as a user's plain numpy would.
inline std::string NumpyPython() {
  const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  return std::string("env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE ") + python;
}

// What a peer printed as "name=value" words; -1 when it printed none.
struct PeerOutput {
  std::string text;
  double Field(const std::string& name) const {
    const size_t at = text.find(name + "=");
    return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + name.size() + 1);
  }
};

// Runs a shell command and answers its standard output.
inline PeerOutput RunPeer(const std::string& command) {
  PeerOutput out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.text.append(buf, n);
  pclose(p);
  return out;
}

// The peak resident memory of this process since the last reset, in MB.
// Resetting needs Linux 4.0 or later; without it the figure is the peak
// since the process started.
inline void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }
// A "Vm...:" figure of /proc/self/status in MB.
inline double StatusMb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + field.size()) / 1024.0;
  return -1.0;
}
inline double PeakRssMb() { return StatusMb("VmHWM:"); }
// What the process holds before the work (the program and Qt among it).
inline double RssMb() { return StatusMb("VmRSS:"); }

}  // namespace bench
