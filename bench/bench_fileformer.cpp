#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bench/peers.h"
#include "fileformer/CompactFile.h"
#include "fileformer/ExportLines.h"
#include "fileformer/Preview.h"
#include "fileformer/Split.h"
#include "fileformer/Transform.h"

namespace {

// Best times of several runs each (--benchmark_min_time), ours and mawk's
// alike, so a busy machine disturbs the ratio less.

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

// --- The two exports on a large file of records, against mawk doing the
// same filter and column choice on the same file in the same run.

// Size of the record file in MB: VEK_FF_BENCH_MB, else a small default so
// the short CI run stays short (run with VEK_FF_BENCH_MB=100 for the full
// measurement).
int64_t RecordFileMB() { return bench::SizeFromEnv("VEK_FF_BENCH_MB", 8); }

// A folder of its own for the record file and the outputs, removed at the
// end of the run.
const std::string& BenchFolder() { return bench::ScratchFolder("vek_ff_bench"); }

// CR LF records "(v;L;n;)", one in five with L = "A"; written once per run.
const std::string& RecordFile() {
  static const std::string path = [] {
    const std::string p = BenchFolder() + "/records.txt";
    std::ofstream out(p, std::ios::binary);
    const int64_t bytes = RecordFileMB() * 1000 * 1000;
    std::string chunk;
    int64_t written = 0;
    static const char kLetters[] = {'A', 'B', 'C', 'D', 'E'};
    for (uint32_t i = 0; written < bytes; ++i) {
      chunk += '(';
      chunk += std::to_string(i % 97);
      chunk += '.';
      chunk += static_cast<char>('0' + i % 10);
      chunk += ';';
      chunk += kLetters[(i * 7) % 5];
      chunk += ';';
      chunk += std::to_string(i % 100);
      chunk += ";)\r\n";
      if (chunk.size() >= (1 << 20)) {
        out << chunk;
        written += static_cast<int64_t>(chunk.size());
        chunk.clear();
      }
    }
    out << chunk;
    return p;
  }();
  return path;
}

fileformer::ExportSettings BenchSettings(int32_t saveColumn) {
  fileformer::ExportSettings s;
  s.split = {"(", ")", ";", 3, ""};
  fileformer::ReadChoices(s.split, 1, "A", saveColumn, "Spalte1");
  s.transform = fileformer::TextTransform::Of("", ".", ",");  // the window's default replacement
  return s;
}

struct PlainTarget final : fileformer::ExportTarget {
  fileformer::CompactWriter* values = nullptr;
  void WriteValue(float v) override {
    if (values) values->Append(v);
  }
  void RecordDone(int32_t) override {}
  void LineCounted(int32_t) override {}
  void Pass() override {}
  bool LineDone(const fileformer::TransformSteps&) override { return true; }
};

// Processor time (user and system) of this process and of the children that
// have ended: on a machine that others share, wall time says more about them
// than about the work compared.
double CpuSeconds(int who) {
  rusage u{};
  ::getrusage(who, &u);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

struct Times {
  double wall = 1e9, cpu = 1e9;  // best of the runs
};

void Measure(Times& best, int who, const std::function<void()>& run) {
  const double cpu0 = CpuSeconds(who);
  const auto t0 = std::chrono::steady_clock::now();
  run();
  best.wall = std::min(best.wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  best.cpu = std::min(best.cpu, CpuSeconds(who) - cpu0);
}

// mawk's best times of `runs` for the same filter (column 2 = "A") and
// column choice (1); negative when mawk cannot run.
Times MawkTimes(const std::string& program, int64_t runs) {
  const std::string cmd = "mawk -F';' '" + program + "' '" + RecordFile() + "' > '" + BenchFolder() + "/mawk.out'";
  Times best;
  for (int64_t i = 0; i < runs; ++i) {
    int rc = 0;
    Measure(best, RUSAGE_CHILDREN, [&] { rc = std::system(cmd.c_str()); });
    if (rc != 0) return Times{-1, -1};
  }
  return best;
}

double PeakRssMB() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The ratio is taken on processor time; wall times are shown beside it.
void ReportAgainstMawk(benchmark::State& state, const char* what, const Times& ours, const Times& mawk) {
  const double ratio = mawk.cpu > 0 ? mawk.cpu / ours.cpu : 0;
  state.counters["ours_cpu_s"] = ours.cpu;
  state.counters["mawk_cpu_s"] = mawk.cpu;
  state.counters["ours_wall_s"] = ours.wall;
  state.counters["mawk_wall_s"] = mawk.wall;
  state.counters["x_faster_than_mawk"] = ratio;
  state.counters["peak_rss_MB"] = PeakRssMB();
  std::printf("%s on %lld MB: %.3f s (wall %.3f s), mawk %.3f s (wall %.3f s): %.2fx faster than mawk\n", what,
              static_cast<long long>(RecordFileMB()), ours.cpu, ours.wall, mawk.cpu, mawk.wall, ratio);
}

void BM_CompactExportVsMawk(benchmark::State& state) {
  const std::string& input = RecordFile();
  const fileformer::ExportSettings settings = BenchSettings(0);
  const fw::FolderItem out(BenchFolder() + "/out.vek");
  Times best;
  for (auto _ : state) {
    Measure(best, RUSAGE_SELF, [&] {
      auto m = out.CreateBinaryFile("any");
      fileformer::BeginCompactFile(*m);
      fileformer::CompactWriter writer(*m);
      PlainTarget target;
      target.values = &writer;
      auto in = fw::FolderItem(input).OpenAsTextFile();
      fileformer::CompactExportLines(*in, settings, target);
      fileformer::FinishCompactFile(*m);
      m->Close();
    });
  }
  ReportAgainstMawk(state, "compact export", best, MawkTimes("$2==\"A\"{print substr($1,2)}", state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * RecordFileMB() * 1000 * 1000);
}
BENCHMARK(BM_CompactExportVsMawk)->Unit(benchmark::kMillisecond);

void BM_OfficeExportVsMawk(benchmark::State& state) {
  const std::string& input = RecordFile();
  const fileformer::ExportSettings settings = BenchSettings(0);
  const fw::FolderItem out(BenchFolder() + "/office.txt");
  Times best;
  for (auto _ : state) {
    Measure(best, RUSAGE_SELF, [&] {
      auto text = out.CreateTextFile();
      PlainTarget target;
      auto in = fw::FolderItem(input).OpenAsTextFile();
      fileformer::OfficeExportLines(*in, settings, *text, target);
      text->Close();
    });
  }
  ReportAgainstMawk(state, "office export", best, MawkTimes("$2==\"A\"{printf \"%s;\\r\\n\", substr($1,2)}", state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * RecordFileMB() * 1000 * 1000);
}
BENCHMARK(BM_OfficeExportVsMawk)->Unit(benchmark::kMillisecond);

}  // namespace
