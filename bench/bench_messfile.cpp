// The largest measurement file: 16,777,200 values appended one by one, as a
// run does, and its one series read back whole, as the load and export do.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "acquisition/Messfile.h"

namespace {

// The process id in the name keeps two runs at the same time from writing to one file.
std::string BenchFile(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid()) + ".vek"))
      .string();
}

void WriteLargest(const std::string& path) {
  auto s = fw::FolderItem(path).CreateBinaryFile();
  acquisition::MessfileWriter w(*s);
  w.Start();
  // Steps of 0.25 stay exact in a float to the end: 16,777,200 of them reach 4,194,300, just below
  // 2^22, where the spacing of floats grows to 0.5.
  float v = 0.0f;
  while (w.Append(v)) v += 0.25f;
  w.Finish("Start:03-05-09(14:07:09; Stop:03-05-09)15:30:00;Einheit:nT");
  s->Close();
}

void BM_MessfileAppendLargest(benchmark::State& state) {
  const std::string path = BenchFile("bench_append");
  for (auto _ : state) WriteLargest(path);
  state.SetItemsProcessed(state.iterations() * acquisition::kMaxValues);
  std::filesystem::remove(path);
}
BENCHMARK(BM_MessfileAppendLargest)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same file written in batches, as a caller that collects values first does.
void BM_MessfileAppendLargestInBatches(benchmark::State& state) {
  const std::string path = BenchFile("bench_batches");
  std::vector<float> batch(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    auto s = fw::FolderItem(path).CreateBinaryFile();
    acquisition::MessfileWriter w(*s);
    w.Start();
    float v = 0.0f;
    // The last batch is larger than the room left: 4095 batches of 4096 make 16,773,120 values, so
    // 4,080 remain. The loop relies on Append taking the part that fits; if it refused the whole
    // batch, Full would not turn true and the loop would not end.
    while (!w.Full()) {
      // v advances before it is stored, so this series starts at 0.25, not at 0 as in
      // WriteLargest.
      for (float& b : batch) b = v += 0.25f;
      w.Append(batch);
    }
    w.Finish("Start:03-05-09(14:07:09; Stop:03-05-09)15:30:00;Einheit:nT");
    s->Close();
  }
  state.SetItemsProcessed(state.iterations() * acquisition::kMaxValues);
  std::filesystem::remove(path);
}
BENCHMARK(BM_MessfileAppendLargestInBatches)->Arg(4096)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MessfileReadLargestSeries(benchmark::State& state) {
  const std::string path = BenchFile("bench_read");
  WriteLargest(path);
  auto s = fw::FolderItem(path).OpenAsBinaryFile(false);
  std::vector<float> values;
  for (auto _ : state) {
    const acquisition::MessfileContent c = acquisition::ReadMessfile(*s);
    // Ok is tested first, so Series[0] is not touched after a failed read.
    if (!c.Ok() || !acquisition::ReadSeries(*s, c.Series[0], values)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * acquisition::kMaxValues);
  s->Close();
  std::filesystem::remove(path);
}
BENCHMARK(BM_MessfileReadLargestSeries)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
