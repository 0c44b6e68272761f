// The File Former's text work: the replacement, the preview rows and one
// line's splitting on their own, and the two exports through the window
// against mawk.

// Qt's keyword macros ("slots") would clash with the splitter's own names.
#define QT_NO_KEYWORDS

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_windows.h"
#include "bench/peers.h"
#include "fileformer/ExportRun.h"
#include "fileformer/File_Checker.h"
#include "fileformer/Preview.h"
#include "fileformer/Split.h"
#include "fileformer/Transform.h"
#include "platform/fw.h"
#include "shell/globals/Module1.h"
#include "shell/globals/WindowCalls.h"

namespace {

// Lines as a foreign meter file holds them, some with multi-byte text.
std::string Records(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i)
    text += "(" + std::to_string(i) + ".5;" + std::to_string(i % 7) + (i % 3 ? ";µT;)" : ";nT;)") + "\r\n";
  return text;
}

// The replacement scans forward once: time per byte stays flat as the text grows.
void BM_ReplaceAll(benchmark::State& state) {
  const std::string text = Records(static_cast<int>(state.range(0)));
  size_t out = 0;
  for (auto _ : state) out += fileformer::ReplaceAll(text, ".", ",").size();
  benchmark::DoNotOptimize(out);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReplaceAll)->Arg(1000)->Arg(100000);

struct NoRows final : fileformer::PreviewTarget {
  int64_t cells = 0;
  void AddRow(const std::string&) override {}
  void SetCell(int32_t, const std::string&) override { ++cells; }
  std::string BlankCRs(const std::string& record) override { return record; }
  void LineDone(int32_t, int32_t) override {}
  void Pass() override {}
};

// The preview text of a capture can grow far past a loaded file's 10000
// characters; the line search must not start over from the top each time.
void BM_BuildPreviewRows(benchmark::State& state) {
  const std::string text = Records(static_cast<int>(state.range(0)));
  NoRows rows;
  for (auto _ : state) fileformer::BuildPreviewRows(text, {"(", ")", ";", 3}, rows);
  benchmark::DoNotOptimize(rows.cells);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_BuildPreviewRows)->Arg(500)->Arg(50000);

struct Office final : fileformer::SplitTarget {
  void WriteValue(float) override {}
  void RecordDone(int32_t) override {}
  void LineCounted(int32_t) override {}
  void Pass() override {}
};

void BM_SplitLine(benchmark::State& state) {
  const std::string line = "(1.5;2;µT;)(2.5;3;nT;)(3.5;4;µT;)";
  Office target;
  size_t out = 0;
  fileformer::SplitSettings set{"(", ")", ";", 3, ""};
  set.SaveColumn = 3;
  set.AllColumns = true;
  for (auto _ : state) out += fileformer::SplitLine(line, set, target).size();
  benchmark::DoNotOptimize(out);
}
BENCHMARK(BM_SplitLine);

// --- The two exports through the File Former's own window, against mawk
// doing the same work on the same file in the same run: records cut at "(",
// the replacement of "." by "," (the window's default), the filter "A" on the
// second field and the first field saved. Each run of ours is followed by one
// of mawk's; the ratio is taken on the best processor time of each (user and
// system: on a machine that others share, wall time says more about them than
// about the work compared), and only when both wrote the same text.

// Size of each record file in MB: VEK_FF_BENCH_MB, else a small default so
// the short CI run stays short (run with VEK_FF_BENCH_MB=100 for the full
// measurement).
int64_t RecordFileMB() { return bench::SizeFromEnv("VEK_FF_BENCH_MB", 8); }

// A folder of its own for the record files, the outputs and the window's
// settings and log, removed at the end of the run.
const std::string& BenchFolder() { return bench::ScratchFolder("vek_ff_bench"); }

// CR LF lines of `perLine` records "(v;L;n;)" each, v with one decimal, one
// record in five with L = "A"; written once per run for each kind.
std::string RecordFile(int perLine) {
  const std::string path = BenchFolder() + "/records" + std::to_string(perLine) + ".txt";
  if (std::filesystem::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  const int64_t bytes = RecordFileMB() * 1000 * 1000;
  static const char kLetters[] = {'A', 'B', 'C', 'D', 'E'};
  std::string chunk;
  int64_t written = 0;
  for (uint32_t i = 0; written < bytes;) {
    for (int k = 0; k < perLine; ++k, ++i) {
      chunk += '(';
      chunk += std::to_string(i % 97);
      chunk += '.';
      chunk += static_cast<char>('0' + i % 10);
      chunk += ';';
      chunk += kLetters[(i * 7) % 5];
      chunk += ';';
      chunk += std::to_string(i % 100);
      chunk += ";)";
    }
    chunk += "\r\n";
    if (chunk.size() >= (1 << 20)) {
      out << chunk;
      written += static_cast<int64_t>(chunk.size());
      chunk.clear();
    }
  }
  out << chunk;
  return path;
}

std::string WholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The File Former alone, without the shell's windows behind it.
class NoShell final : public WindowCalls {
 public:
  void ShowControlPanelModal() override {}
  std::optional<int32_t> OpenPanelPortRow() override { return std::nullopt; }
  void ShowMainWindow() override {}
};

// The File Former as a user leaves it before an export: the record file
// loaded, the preview built, the second column chosen as filter column with
// the filter value "A", the first column to save; the replacement "." by ","
// as the window opens with it.
class FormerWindow {
 public:
  explicit FormerWindow(const std::string& input) {
    bench::StartGlobals(BenchFolder());
    Module1::Satz_Start = "(";
    Module1::Satz_Stop = ")";
    Module1::Feld_Trenn = ";";
    previousCalls_ = WindowCalls::Install(&noShell_);
    auto d = std::make_unique<bench::BenchDialogs>();
    dialogs_ = d.get();
    previousDialogs_ = fw::SetDialogProvider(std::move(d));
    w_ = &File_Checker::Get();

    dialogs_->open = input;
    w_->openTextBtn_Action();
    w_->Bt_Anwenden_Action();
    bench::RunEventLoopUntil([this] { return !fileformer::PreviewRunning(*w_); }, 5);
    if (w_->Status_Anz->Text() != "Anwenden beendet.") {
      error_ = "the preview did not end: " + w_->Status_Anz->Text();
      return;
    }
    w_->pop_Aus_Spalte->SetListIndex(1);
    for (int i = 0; i < w_->pop_Mit_Filter->ListCount(); ++i)
      if (w_->pop_Mit_Filter->List(i) == "A") w_->pop_Mit_Filter->SetListIndex(i);
    w_->pop_SP_Speichern->SetListIndex(0);
    if (w_->pop_Mit_Filter->Text() != "A" || w_->pop_SP_Speichern->Text() != "Spalte1")
      error_ = "the preview offers no filter value A";
  }
  ~FormerWindow() {
    if (fw::OpenInstance<File_Checker>() == w_) w_->Close();
    fw::SetDialogProvider(std::move(previousDialogs_));
    WindowCalls::Install(previousCalls_);
  }
  FormerWindow(const FormerWindow&) = delete;
  FormerWindow& operator=(const FormerWindow&) = delete;

  const std::string& Error() const { return error_; }

  // Presses the export button, answers its save dialog with `out` (a new
  // file each time, as the peers write) and runs the event loop until the
  // export has ended. Answers the status line then.
  std::string Export(void (File_Checker::*press)(), const std::string& out) {
    std::filesystem::remove(out);
    dialogs_->save = out;
    (w_->*press)();
    bench::RunEventLoopUntil([this] { return !fileformer::ExportRunning(*w_); }, 5);
    return w_->Status_Anz->Text();
  }

 private:
  NoShell noShell_;
  WindowCalls* previousCalls_ = nullptr;
  bench::BenchDialogs* dialogs_ = nullptr;
  std::unique_ptr<fw::DialogProvider> previousDialogs_;
  File_Checker* w_ = nullptr;
  std::string error_;
};

// Processor time (user and system) of this process.
double CpuSeconds(const rusage& u) {
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return s(u.ru_utime) + s(u.ru_stime);
}
double SelfCpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return CpuSeconds(u);
}
double WallSeconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Times {
  double wall = 1e9, cpu = 1e9;  // best of the runs
  void Add(double w, double c) {
    wall = std::min(wall, w);
    cpu = std::min(cpu, c);
  }
};

// One run of mawk with RS="(" and FS=";" and `program` on `input`, its
// output into `out`; false when it cannot run or fails.
bool RunMawk(const std::string& program, const std::string& input, const std::string& out, Times& times) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> args = {"mawk", "-v", "RS=(", "-F;", program, input};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "mawk", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  rusage u{};
  if (::wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  times.Add(WallSeconds(t0), CpuSeconds(u));
  return true;
}

// mawk's part of the work. Both first replace "." by "," in the record, so
// the filter sees the second field as the window shows it. The compact peer
// then reads the first field as the number the window reads from its decimal
// comma and prints it as awk prints a number; the office peer prints the
// first field as the office text holds it.
constexpr const char* kMawkCompact = R"({ gsub(/\./, ",") } $2 == "A" { v = $1; sub(/,/, ".", v); print v + 0 })";
constexpr const char* kMawkOffice = R"({ gsub(/\./, ",") } $2 == "A" { printf "%s;\r\n", $1 })";

// The values of a compact file as text, a line each as awk prints a number
// (OFMT "%.6g", which prints a whole number below 1e6 as awk does); "" when
// its leading fields are not those of a finished file.
std::string DecodedCompact(const std::string& bytes) {
  auto at = [&](size_t offset) {
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return std::bit_cast<float>(bits);  // little-endian, whatever this machine's order
  };
  if (bytes.size() < 8 || at(0) != static_cast<float>(bytes.size()) || at(4) != 1.0f) return std::string();
  std::string text;
  char line[32];
  for (size_t off = 8; off + 4 <= bytes.size(); off += 4)
    text.append(line, static_cast<size_t>(std::snprintf(line, sizeof line, "%.6g\n", static_cast<double>(at(off)))));
  return text;
}

// The ratio is taken on processor time; wall times are shown beside it.
void ReportAgainstMawk(benchmark::State& state, const std::string& what, const Times& ours, const Times& mawk) {
  const double ratio = mawk.cpu / ours.cpu;
  state.counters["ours_cpu_s"] = ours.cpu;
  state.counters["mawk_cpu_s"] = mawk.cpu;
  state.counters["ours_wall_s"] = ours.wall;
  state.counters["mawk_wall_s"] = mawk.wall;
  state.counters["x_faster_than_mawk"] = ratio;
  state.counters["peak_rss_MB"] = bench::PeakRssMb();
  std::printf("%s on %lld MB: %.3f s (wall %.3f s), mawk %.3f s (wall %.3f s): %.2fx faster than mawk\n",
              what.c_str(), static_cast<long long>(RecordFileMB()), ours.cpu, ours.wall, mawk.cpu, mawk.wall, ratio);
}

// One export through the window against its mawk peer; range(0) is the
// number of records per line.
void ExportVsMawk(benchmark::State& state, bool compact) {
  const int perLine = static_cast<int>(state.range(0));
  const std::string input = RecordFile(perLine);
  const std::string out = BenchFolder() + (compact ? "/out.vek" : "/office.txt");
  const std::string peerOut = BenchFolder() + "/mawk.out";
  const std::string finished = compact ? "Vekplot speichern beendet." : "Text-Office speichern beendet.";
  FormerWindow former(input);
  if (!former.Error().empty()) return state.SkipWithError(former.Error().c_str());
  Times ours, mawk;
  for (auto _ : state) {
    const double cpu0 = SelfCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const std::string status =
        former.Export(compact ? &File_Checker::BT_Vek_Save_Action : &File_Checker::BT_Office_save_Action, out);
    ours.Add(WallSeconds(t0), SelfCpuSeconds() - cpu0);
    if (status != finished) return state.SkipWithError(("the export ended with: " + status).c_str());
    state.PauseTiming();
    const bool ran = RunMawk(compact ? kMawkCompact : kMawkOffice, input, peerOut, mawk);
    state.ResumeTiming();
    if (!ran) return state.SkipWithError("mawk did not run (scripts/setup.sh installs it)");
  }
  const std::string program = compact ? DecodedCompact(WholeFile(out)) : WholeFile(out);
  if (program.empty() || program != WholeFile(peerOut))
    return state.SkipWithError("the export and mawk wrote different texts: no ratio");
  const std::string what = std::string(compact ? "compact" : "office") + " export, " + std::to_string(perLine) +
                           (perLine == 1 ? " record" : " records") + " per line,";
  ReportAgainstMawk(state, what, ours, mawk);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * RecordFileMB() * 1000 * 1000);
}

// One record per line, and several.
constexpr int kSeveralPerLine = 4;

void BM_CompactExportVsMawk(benchmark::State& state) { ExportVsMawk(state, true); }
BENCHMARK(BM_CompactExportVsMawk)->Arg(1)->Arg(kSeveralPerLine)->Unit(benchmark::kMillisecond);

void BM_OfficeExportVsMawk(benchmark::State& state) { ExportVsMawk(state, false); }
BENCHMARK(BM_OfficeExportVsMawk)->Arg(1)->Arg(kSeveralPerLine)->Unit(benchmark::kMillisecond);

}  // namespace
