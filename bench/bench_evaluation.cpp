// The evaluation's bulk work through its window, beside the peers a user
// would pick, on the same file in the same run:
// - "Text" export (the real thread, production time slices, the chart
//   refresh running) against numpy.savetxt(fmt="%.2f") and a plain C++ loop
//   that formats with std::to_chars into a 1 MiB buffer;
// - load + series statistics ("Öffnen") against numpy in-process reading the
//   file and taking count, min/argmin, max/argmax and the largest step.
// The values: VEK_BENCH_EVAL_VALUES (default 400000 for the short CI run;
// 16777200, the largest file the format holds, by hand), as one series and
// as four, of two kinds: periodic meter-like values, where after the first
// blocks the statistics find no new extreme, and a rising ramp, a new maximum
// in every block, so every value goes through the comparisons.
// Each side runs VEK_BENCH_EVAL_RUNS times (default 5) and counts with the
// median of its runs; the ratios divide median by median. Counters: seconds
// of each, the ratios, peak memory in MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "acquisition/Messfile.h"
#include "bench/bench_windows.h"
#include "bench/peers.h"
#include "evaluation/ZEM2_Auswerten.h"
#include "platform/fw.h"
#include "shell/globals/Module1.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The data of this run, gone when the program ends.
const std::string& Folder() { return bench::ScratchFolder("vek_bench_eval"); }

int64_t ValueCount() { return bench::SizeFromEnv("VEK_BENCH_EVAL_VALUES", 400000); }
int Runs() { return static_cast<int>(bench::SizeFromEnv("VEK_BENCH_EVAL_RUNS", 5)); }

// The two kinds of data, the benchmarks' second argument.
enum Data { kPeriodic = 0, kRamp = 1 };
const char* DataName(int64_t data) { return data == kRamp ? "ramp" : "periodic"; }

// A measurement file of `series` series sharing `total` values with two
// decimals, both signs and every size up to thousands: periodic meter-like
// values, or a ramp rising from -4000 to 4000 in each series.
std::string MeasurementFile(int series, int64_t data) {
  const int64_t total = ValueCount() / series * series;
  const std::string path = Folder() + "/reihen" + std::to_string(series) + "_" + DataName(data) + "_" +
                           std::to_string(total) + ".vek";
  if (std::filesystem::exists(path)) return path;
  auto s = fw::FolderItem(path).CreateBinaryFile("any");
  acquisition::MessfileWriter w(*s);
  w.Start();
  std::vector<int32_t> entries;
  std::vector<float> values(static_cast<size_t>(total / series));
  const double n = static_cast<double>(values.size());
  for (int i = 0; i < series; ++i) {
    entries.push_back(static_cast<int32_t>(i == 0 ? acquisition::kValueAreaStart : w.DataEnd() - 4));
    for (size_t k = 0; k < values.size(); ++k) {
      const double x = static_cast<double>(k + static_cast<size_t>(i) * 7919);
      const double v = data == kRamp ? -4000.0 + 8000.0 * static_cast<double>(k) / n + i
                                     : std::sin(x * 1e-4) * 4000.0 + std::fmod(x * 0.37, 50.0);
      values[k] = static_cast<float>(std::round(v * 100) / 100);
    }
    w.Append(values);
  }
  w.Finish(acquisition::HeaderText("01-03-24", "10:00:00", "01-03-24", "12:00:00", "nT"), entries);
  s->Close();
  return path;
}

// The evaluation window as a user has it, with its dialogs answered.
struct EvaluationWindow {
  bench::BenchDialogs* dialogs;
  std::unique_ptr<fw::DialogProvider> previous;
  ZEM2_Auswerten* w;

  EvaluationWindow() {
    bench::StartGlobals(Folder());
    auto d = std::make_unique<bench::BenchDialogs>();
    dialogs = d.get();
    previous = fw::SetDialogProvider(std::move(d));
    w = &ZEM2_Auswerten::Get();
  }
  ~EvaluationWindow() {
    if (fw::OpenInstance<ZEM2_Auswerten>() == w) w->Close();
    fw::SetDialogProvider(std::move(previous));
  }
  bool Load(const std::string& path) {
    dialogs->open = path;
    w->PuLaden_Action();
    return w->FileMod;
  }
  void Unload() { w->PuBeenden_Action(); }
  // Presses "Text" and runs the event loop until the export has ended.
  void Export(const std::string& path) {
    dialogs->save = path;
    w->PbText_Action();
    bench::RunEventLoopUntil([&] { return !w->TextExport || !w->TextExport->IsRunning(); }, 1);
  }
};

// The hand-written peer: the values read at once, each line formatted with
// std::to_chars into a 1 MiB buffer that goes out with write() when full.
double ToCharsLoop(const std::string& vek, int series, const std::string& out) {
  const auto start = Clock::now();
  const int fd = ::open(vek.c_str(), O_RDONLY);
  const int64_t total = ValueCount() / series * series;
  std::vector<float> values(static_cast<size_t>(total));
  if (fd < 0 || ::pread(fd, values.data(), values.size() * 4, 64) != static_cast<ssize_t>(values.size() * 4)) return -1;
  ::close(fd);
  const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> buf(1 << 20);
  size_t used = 0;
  const size_t n = values.size() / static_cast<size_t>(series);
  for (size_t r = 0; r < n; ++r) {
    if (buf.size() - used < 64 * static_cast<size_t>(series)) {
      if (::write(o, buf.data(), used) != static_cast<ssize_t>(used)) return -1;
      used = 0;
    }
    char* p = buf.data() + used;
    for (int j = 0; j < series; ++j) {
      p = std::to_chars(p, p + 48, values[static_cast<size_t>(j) * n + r], std::chars_format::fixed, 2).ptr;
      *p++ = ';';
    }
    *p++ = '\r';
    *p++ = '\n';
    used = static_cast<size_t>(p - buf.data());
  }
  if (::write(o, buf.data(), used) != static_cast<ssize_t>(used)) return -1;
  ::close(o);
  return Seconds(start);
}

// Both scripts time each of their runs on their own and print the median;
// the file is read from the page cache, as the program reads it.
constexpr const char* kSavetxt = R"(
import os, sys, time, resource, statistics, numpy as np
path, out, series, runs = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
raw = np.fromfile(path, dtype='<f4')
end = int(raw[0]) // 4
table = raw[16:end].reshape(series, -1).T
times = []
for _ in range(runs):
    if os.path.exists(out):
        os.remove(out)  # a new file each time, as the program writes
    t = time.perf_counter()
    np.savetxt(out, table, fmt='%.2f', delimiter=';', newline=';\r\n')
    times.append(time.perf_counter() - t)
print('seconds=%f rss_kb=%d' % (statistics.median(times), resource.getrusage(resource.RUSAGE_SELF).ru_maxrss))
)";

constexpr const char* kStatistics = R"(
import sys, time, resource, statistics, numpy as np
def run(path):
    raw = np.fromfile(path, dtype='<f4')
    end = int(raw[0]) // 4
    n = int(raw[end])
    entries = raw[end + 1:end + 1 + n].astype(np.int64) // 4
    result = []
    for k in range(n):
        first = 16 if k == 0 else entries[k] + 1
        last = entries[k + 1] if k < n - 1 else end - 1
        v = raw[first:last + 1]
        head = v[:-1]
        steps = np.abs(np.diff(v))
        result.append((len(v), head.min(), head.argmin(), head.max(), head.argmax(), steps.max(), steps.argmax() + 1))
    return result
times = []
for _ in range(int(sys.argv[2])):
    t = time.perf_counter()
    run(sys.argv[1])
    times.append(time.perf_counter() - t)
print('seconds=%f rss_kb=%d' % (statistics.median(times), resource.getrusage(resource.RUSAGE_SELF).ru_maxrss))
)";

// The script goes through the environment, so no quoting can break it.
bench::PeerOutput NumpyScript(const char* script, const std::string& args) {
  setenv("VEK_PEER", script, 1);
  bench::PeerOutput out = bench::RunPeer(bench::NumpyPython() + " -c \"$VEK_PEER\" " + args + " 2>/dev/null");
  unsetenv("VEK_PEER");
  return out;
}

// The program's median, numpy's, their ratio and numpy's peak memory; the
// label names the data and says when the ratio misses its target.
void Counters(benchmark::State& state, double ours, const bench::PeerOutput& numpy, double target) {
  state.counters["vekplot_s"] = ours;
  std::string label = DataName(state.range(1));
  const double seconds = numpy.Field("seconds");
  if (seconds <= 0) {
    state.SetLabel(label + ", numpy missing: scripts/setup.sh installs python3-numpy");
    return;
  }
  const double ratio = seconds / ours;
  state.counters["numpy_s"] = seconds;
  state.counters["numpy_over_vekplot"] = ratio;
  state.counters["numpy_rss_mb"] = numpy.Field("rss_kb") / 1024.0;
  char text[96];
  std::snprintf(text, sizeof text, ", numpy/vekplot %.1fx (target %.0fx%s)", ratio, target,
                ratio < target ? ", MISSED" : "");
  state.SetLabel(label + text);
}

// The data of both benchmarks: one series and four, periodic and ramp.
void BothKinds(benchmark::internal::Benchmark* b) {
  b->ArgNames({"series", "ramp"});
  for (const int64_t data : {kPeriodic, kRamp})
    for (const int64_t series : {1, 4}) b->Args({series, data});
  b->Iterations(Runs())->UseManualTime()->Unit(benchmark::kMillisecond);
}

void BM_TextExport(benchmark::State& state) {
  const int series = static_cast<int>(state.range(0));
  const std::string vek = MeasurementFile(series, state.range(1));
  const std::string text = Folder() + "/export.txt";
  EvaluationWindow ew;
  if (!ew.Load(vek)) return state.SkipWithError("the file did not load");
  std::vector<double> times;
  bench::ResetPeakRss();
  const double before = bench::RssMb();
  for (auto _ : state) {
    std::filesystem::remove(text);  // a new file each time, as the peers write
    const auto start = Clock::now();
    ew.Export(text);
    times.push_back(Seconds(start));
    state.SetIterationTime(times.back());
  }
  const double peak = bench::PeakRssMb();
  if (!ew.dialogs->messages.empty()) return state.SkipWithError(ew.dialogs->messages.back().c_str());
  ew.Unload();

  std::vector<double> loops;
  for (int i = 0; i < Runs(); ++i) {
    std::filesystem::remove(Folder() + "/tochars.txt");
    loops.push_back(ToCharsLoop(vek, series, Folder() + "/tochars.txt"));
  }
  const bench::PeerOutput numpy = NumpyScript(
      kSavetxt, vek + " " + Folder() + "/numpy.txt " + std::to_string(series) + " " + std::to_string(Runs()));
  const double ours = bench::Median(times), loop = bench::Median(loops);
  state.counters["values"] = static_cast<double>(ValueCount() / series * series);
  state.counters["tochars_s"] = loop;
  state.counters["vs_tochars"] = ours / loop;  // target: at most 1.5
  state.counters["peak_rss_mb"] = peak;
  state.counters["rss_before_mb"] = before;
  Counters(state, ours, numpy, 25);
  std::filesystem::remove(text);
  std::filesystem::remove(Folder() + "/tochars.txt");
  std::filesystem::remove(Folder() + "/numpy.txt");
}
BENCHMARK(BM_TextExport)->Apply(BothKinds);

void BM_LoadAndStatistics(benchmark::State& state) {
  const std::string vek = MeasurementFile(static_cast<int>(state.range(0)), state.range(1));
  EvaluationWindow ew;
  std::vector<double> times;
  bench::ResetPeakRss();
  const double before = bench::RssMb();
  for (auto _ : state) {
    const auto start = Clock::now();
    const bool loaded = ew.Load(vek);
    times.push_back(Seconds(start));
    state.SetIterationTime(times.back());
    if (!loaded) return state.SkipWithError("the file did not load");
    ew.Unload();
  }
  const double peak = bench::PeakRssMb();
  const bench::PeerOutput numpy = NumpyScript(kStatistics, vek + " " + std::to_string(Runs()));
  state.counters["values"] = static_cast<double>(ValueCount());
  state.counters["peak_rss_mb"] = peak;
  state.counters["rss_before_mb"] = before;
  Counters(state, bench::Median(times), numpy, 2);
}
BENCHMARK(BM_LoadAndStatistics)->Apply(BothKinds);

}  // namespace
