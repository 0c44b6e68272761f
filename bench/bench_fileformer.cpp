#include <benchmark/benchmark.h>

#include <string>

#include "fileformer/Preview.h"
#include "fileformer/Split.h"
#include "fileformer/Transform.h"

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
  bool MeasurementMode() override { return false; }
  bool NoFilter() override { return true; }
  int32_t FilterColumn() override { return 0; }
  int32_t SaveColumn() override { return 3; }
  bool AllColumns() override { return true; }
  void WriteValue(float) override {}
  void RecordDone(int32_t) override {}
  void LineCounted(int32_t) override {}
  void Pass() override {}
};

void BM_SplitLine(benchmark::State& state) {
  const std::string line = "(1.5;2;µT;)(2.5;3;nT;)(3.5;4;µT;)";
  Office target;
  size_t out = 0;
  for (auto _ : state) out += fileformer::SplitLine(line, {"(", ")", ";", 3, ""}, target).size();
  benchmark::DoNotOptimize(out);
}
BENCHMARK(BM_SplitLine);

}  // namespace
