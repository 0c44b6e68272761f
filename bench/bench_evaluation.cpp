// The evaluation's bulk work through its window, beside the peers a user
// would pick, on the same file in the same run:
// - "Text" export (the real thread, production time slices, the chart
//   refresh running) against numpy.savetxt(fmt="%.2f") and a plain C++ loop
//   that formats with std::to_chars into a 1 MiB buffer;
// - load + series statistics ("Öffnen") against numpy in-process reading the
//   file and taking count, min/argmin, max/argmax and the largest step.
// A ratio is printed only when the outputs are the same: the statistics
// equal, the to_chars loop's text numpy's, and the export's text numpy's in
// the export's number form (below, InExportForm); otherwise the benchmark
// stops with an error that says where they differ.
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
#include <fstream>
#include <string>
#include <string_view>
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

// The statistics as the program takes them: minimum and maximum over all
// values of a series, the first of equal ones; the largest step between
// neighbours at the position of the later one (0 at 0 when no step is above
// 0). Printed after the timing, a line per series, as SeriesLine writes the
// program's.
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
        steps = np.abs(np.diff(v))
        step = steps.max() if len(steps) else np.float32(0)
        result.append((len(v), v.min(), v.argmin(), v.max(), v.argmax(), step, steps.argmax() + 1 if step > 0 else 0))
    return result
times = []
for _ in range(int(sys.argv[2])):
    t = time.perf_counter()
    result = run(sys.argv[1])
    times.append(time.perf_counter() - t)
print('seconds=%f rss_kb=%d' % (statistics.median(times), resource.getrusage(resource.RUSAGE_SELF).ru_maxrss))
for k, r in enumerate(result):
    print('series %d: %d values, minimum %.9g at %d, maximum %.9g at %d, largest step %.9g at %d' % ((k + 1,) + r))
)";

std::string SeriesLine(int32_t k, int32_t count, float min, int32_t minPos, float max, int32_t maxPos, float step,
                       int32_t stepPos) {
  char line[200];
  std::snprintf(line, sizeof line, "series %d: %d values, minimum %.9g at %d, maximum %.9g at %d, largest step %.9g at %d",
                k + 1, count, static_cast<double>(min), minPos, static_cast<double>(max), maxPos,
                static_cast<double>(step), stepPos);
  return line;
}

// The lines of numpy's output that begin with "series ".
std::vector<std::string> SeriesLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    if (text.compare(at, 7, "series ") == 0) lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// numpy writes every value with two decimals ("%.2f"); the export drops the
// decimals' trailing zeros, then a point left without decimals, and writes a
// value that rounds to zero as "0" ("-0.00" from numpy). One line of numpy's
// text in the export's form.
std::string InExportForm(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  size_t cell = 0;  // where the cell being copied starts in out
  for (const char c : line) {
    if (c != ';' && c != '\r' && c != '\n') {
      out += c;
      continue;
    }
    if (out.find('.', cell) != std::string::npos) {
      while (out.back() == '0') out.pop_back();
      if (out.back() == '.') out.pop_back();
    }
    if (out.compare(cell, std::string::npos, "-0") == 0) out.erase(cell, 1);
    out += c;
    cell = out.size();
  }
  return out;
}

std::string Same(std::string_view line) { return std::string(line); }

// A line as a message shows it: its CR and LF as \r and \n.
std::string Shown(const std::string& line) {
  std::string out;
  for (const char c : line) out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
  return out;
}

// "" when the text of `ours` equals that of `peer` with each of the peer's
// lines through `form`; else where and how they first differ.
std::string FirstDifference(const std::string& ours, const std::string& peer, std::string (*form)(std::string_view)) {
  std::ifstream a(ours, std::ios::binary), b(peer, std::ios::binary);
  if (!a || !b) return "a text is missing";
  std::string x, y;
  for (int64_t line = 1;; ++line) {
    const bool more = static_cast<bool>(std::getline(a, x)), peerMore = static_cast<bool>(std::getline(b, y));
    if (!more && !peerMore) return "";
    if (!a.eof()) x += '\n';  // a last line without its end differs from one with it
    if (!b.eof()) y += '\n';
    if (more != peerMore || x != form(y))
      return "line " + std::to_string(line) + ": \"" + (more ? Shown(x) : "(none)") + "\" against \"" +
             (peerMore ? Shown(form(y)) : "(none)") + "\"";
  }
}

// The script goes through the environment, so no quoting can break it.
bench::PeerOutput NumpyScript(const char* script, const std::string& args) {
  setenv("VEK_PEER", script, 1);
  bench::PeerOutput out = bench::RunPeer(bench::NumpyPython() + " -c \"$VEK_PEER\" " + args + " 2>/dev/null");
  unsetenv("VEK_PEER");
  return out;
}

// The program's median, numpy's, their ratio and numpy's peak memory; the
// label names the data and says when the ratio misses its target. Answers the
// ratio's text, "" when numpy did not run (the benchmark then stops).
std::string Counters(benchmark::State& state, double ours, const bench::PeerOutput& numpy, double target) {
  state.counters["vekplot_s"] = ours;
  const double seconds = numpy.Field("seconds");
  if (seconds <= 0) {
    state.SkipWithError("numpy did not run: scripts/setup.sh installs python3-numpy");
    return "";
  }
  const double ratio = seconds / ours;
  state.counters["numpy_s"] = seconds;
  state.counters["numpy_over_vekplot"] = ratio;
  state.counters["numpy_rss_mb"] = numpy.Field("rss_kb") / 1024.0;
  char text[96];
  std::snprintf(text, sizeof text, "numpy/vekplot %.1fx (target %.0fx%s)", ratio, target,
                ratio < target ? ", MISSED" : "");
  state.SetLabel(std::string(DataName(state.range(1))) + ", " + text);
  char times[64];
  std::snprintf(times, sizeof times, "vekplot %.2f ms, numpy %.2f ms: ", ours * 1e3, seconds * 1e3);
  return times + std::string(text);
}

// What a ratio line names: the work, the series and the data.
std::string Work(const char* what, const benchmark::State& state) {
  const int64_t series = state.range(0);
  return std::string(what) + ", " + std::to_string(series) + " series, " + DataName(state.range(1)) + ", " +
         std::to_string(ValueCount() / series * series) + " values";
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
  const std::string text = Folder() + "/export.txt", loopText = Folder() + "/tochars.txt",
                    numpyText = Folder() + "/numpy.txt";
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
    std::filesystem::remove(loopText);
    loops.push_back(ToCharsLoop(vek, series, loopText));
    if (loops.back() < 0) return state.SkipWithError("the to_chars loop could not read the file or write its text");
  }
  const bench::PeerOutput numpy =
      NumpyScript(kSavetxt, vek + " " + numpyText + " " + std::to_string(series) + " " + std::to_string(Runs()));
  const double ours = bench::Median(times), loop = bench::Median(loops);
  state.counters["values"] = static_cast<double>(ValueCount() / series * series);
  state.counters["tochars_s"] = loop;
  state.counters["vs_tochars"] = ours / loop;  // target: at most 1.5
  state.counters["peak_rss_mb"] = peak;
  state.counters["rss_before_mb"] = before;
  const std::string ratio = Counters(state, ours, numpy, 25);
  if (ratio.empty()) return;
  if (const std::string d = FirstDifference(text, numpyText, InExportForm); !d.empty())
    return state.SkipWithError(("the export and numpy wrote different texts, no ratio: " + d).c_str());
  if (const std::string d = FirstDifference(loopText, numpyText, Same); !d.empty())
    return state.SkipWithError(("the to_chars loop and numpy wrote different texts, no ratio: " + d).c_str());
  std::printf("%s: %s; to_chars loop %.2f ms: vekplot/to_chars %.2f (target at most 1.5)\n",
              Work("text export", state).c_str(), ratio.c_str(), loop * 1e3, ours / loop);
  std::filesystem::remove(text);
  std::filesystem::remove(loopText);
  std::filesystem::remove(numpyText);
}
BENCHMARK(BM_TextExport)->Apply(BothKinds);

void BM_LoadAndStatistics(benchmark::State& state) {
  const std::string vek = MeasurementFile(static_cast<int>(state.range(0)), state.range(1));
  EvaluationWindow ew;
  std::vector<double> times;
  std::vector<std::string> ours;  // the statistics of the last load
  bench::ResetPeakRss();
  const double before = bench::RssMb();
  for (auto _ : state) {
    const auto start = Clock::now();
    const bool loaded = ew.Load(vek);
    times.push_back(Seconds(start));
    state.SetIterationTime(times.back());
    if (!loaded) return state.SkipWithError("the file did not load");
    ZEM2_Auswerten& w = *ew.w;
    ours.clear();
    for (int32_t k = 0; k < Module1::MessreihenAnz; ++k)
      ours.push_back(SeriesLine(k, Module1::MessreihenWertanz(k), w.Wert_Min(k), w.Wert_Min_Pos(k), w.Wert_Max(k),
                                w.Wert_Max_Pos(k), w.ZGrad(k), w.ZGrad_Pos(k)));
    ew.Unload();
  }
  const double peak = bench::PeakRssMb();
  const bench::PeerOutput numpy = NumpyScript(kStatistics, vek + " " + std::to_string(Runs()));
  state.counters["values"] = static_cast<double>(ValueCount());
  state.counters["peak_rss_mb"] = peak;
  state.counters["rss_before_mb"] = before;
  const std::string ratio = Counters(state, bench::Median(times), numpy, 2);
  if (ratio.empty()) return;
  const std::vector<std::string> theirs = SeriesLines(numpy.text);
  for (size_t k = 0; k < std::max(ours.size(), theirs.size()); ++k) {
    const std::string a = k < ours.size() ? ours[k] : "(none)", b = k < theirs.size() ? theirs[k] : "(none)";
    if (a != b)
      return state.SkipWithError(("the statistics differ, no ratio: vekplot \"" + a + "\", numpy \"" + b + "\"").c_str());
  }
  std::printf("%s: %s\n", Work("load and statistics", state).c_str(), ratio.c_str());
}
BENCHMARK(BM_LoadAndStatistics)->Apply(BothKinds);

}  // namespace
