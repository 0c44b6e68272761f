// Speed of the runtime's hot paths: float streaming through a binary stream,
// Format with the chart's mask, and Val on value lines.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/files.h"
#include "platform/runtime/text.h"

namespace {

constexpr int kValues = 4 * 1024 * 1024;  // 16 MiB of floats

std::string BenchFile() {
  return (std::filesystem::temp_directory_path() / ("vek_bench_runtime_" + std::to_string(getpid()) + ".bin")).string();
}

void BM_WriteSingle(benchmark::State& state) {
  const std::string path = BenchFile();
  fw::FolderItem f(path);
  for (auto _ : state) {
    auto s = f.CreateBinaryFile();
    for (int i = 0; i < kValues; ++i) s->WriteSingle(static_cast<float>(i));
    // Closing belongs to the timed work, so data still held in a buffer counts too.
    benchmark::DoNotOptimize(s->Close());
  }
  state.SetItemsProcessed(state.iterations() * kValues);
  f.Delete();
}
BENCHMARK(BM_WriteSingle)->Unit(benchmark::kMillisecond);

void BM_ReadSingle(benchmark::State& state) {
  const std::string path = BenchFile();
  fw::FolderItem f(path);
  {
    // The inner scope ends the writing stream before the timed loop opens the same path for
    // reading.
    auto s = f.CreateBinaryFile();
    for (int i = 0; i < kValues; ++i) s->WriteSingle(static_cast<float>(i));
    s->Close();
  }
  for (auto _ : state) {
    auto s = f.OpenAsBinaryFile(false);
    float sum = 0;
    // The sum only keeps the reads from being optimised away; it grows far past 2^24, so it is
    // rounded and is no check of the data.
    for (int i = 0; i < kValues; ++i) sum += s->ReadSingle();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
  f.Delete();
}
BENCHMARK(BM_ReadSingle)->Unit(benchmark::kMillisecond);

std::vector<double> TypicalValues() {
  std::vector<double> v;
  // Gives -1000.00 to 999.99 in scattered order, plus 0 to 0.002 as a third decimal: i = 1 gives
  // 79.19 - 1000 + 0.001 = -920.809.
  for (int i = 0; i < 1024; ++i) v.push_back((i * 7919 % 200000) / 100.0 - 1000.0 + (i % 3) * 0.001);
  return v;
}

void BM_FormatMask(benchmark::State& state) {
  const std::vector<double> values = TypicalValues();
  size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index at 1024, the size of TypicalValues; the two must change together,
    // and the size must stay a power of two.
    benchmark::DoNotOptimize(fw::Format(values[i++ & 1023], "-#.##"));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatMask);

void BM_Val(benchmark::State& state) {
  std::vector<std::string> lines;
  for (double v : TypicalValues()) {
    char buf[48];
    std::snprintf(buf, sizeof buf, (lines.size() % 4 == 0) ? " %.3f nT" : "%.2f", v);
    std::string s = buf;
    if (lines.size() % 8 == 1) s[s.find('.')] = ',';
    lines.push_back(s);
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fw::Val(lines[i++ & 1023]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Val);

}  // namespace
