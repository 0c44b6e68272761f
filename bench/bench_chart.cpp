// Chart refresh costs: one acquisition cycle of a full page, and a full
// evaluation redraw with eleven series.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "tests/chart/ChartHost.h"

namespace {

std::string TempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

void BM_ChartAcquisitionRefresh(benchmark::State& state) {
  Module1::InitializeGlobals();
  Module1::widthSquares_def = 15;
  AcqHost& w = AcqHost::Get();
  std::vector<float> values;
  // The values cycle through 97 steps from -17.76 to 17.76, so the curve has both signs, and 5000
  // of them fill nearly ten pages of 501.
  for (int k = 0; k < 5000; ++k) values.push_back(static_cast<float>((k % 97) - 48) * 0.37f);
  w.Messtream = WriteValueFile(TempPath("vek_bench_acq.vek"), values);
  w.Messtream_start_pos = 64;
  w.Messbuff_akt = 500;  // 501 values per page
  w.PosInMess->SetValue(1000);
  w.MessMod = true;
  w.SetBauds2X_koord();
  for (auto _ : state) w.Timer1_Action();  // read, draw, copy to the canvas
  benchmark::DoNotOptimize(w.AktWert);
  w.Close();
}
BENCHMARK(BM_ChartAcquisitionRefresh)->Unit(benchmark::kMicrosecond);

void BM_ChartEvaluationPaint(benchmark::State& state) {
  Module1::InitializeGlobals();
  Module1::widthSquares_def = 15;
  EvalHost& w = EvalHost::Get();
  const int series = 11, perSeries = 2000;
  std::vector<float> values;
  Module1::MessreihenAnz = series;
  // Redim takes the highest index, not the count: 10 gives the slots 0 to 10 for eleven series.
  Module1::Messreihen_Start.Redim(series - 1);
  Module1::Messreihen_Stop.Redim(series - 1);
  for (int i = 0; i < series; ++i) {
    // Both bounds are byte offsets of float32 values, and the stop is the last value itself, not
    // the end behind it. Series 0 runs from 64 to 8060, so series 1 starts at 8064.
    Module1::Messreihen_Start(i) = 64 + 4 * i * perSeries;
    Module1::Messreihen_Stop(i) = 64 + 4 * (i + 1) * perSeries - 4;
    // The shift by 13 per series keeps the curves apart: series 0 starts at -22, series 1 at
    // -15.5.
    for (int k = 0; k < perSeries; ++k) values.push_back(static_cast<float>(((k + 13 * i) % 89) - 44) * 0.5f);
  }
  w.Messtream = WriteValueFile(TempPath("vek_bench_eval.vek"), values);
  w.MessreihenMaxWertanz = perSeries;
  w.Messlenght = 64 + 4 * static_cast<int32_t>(values.size());
  w.Messbuff_akt = 500;
  w.PosInMess->SetValue(100);
  w.Bauds2X_koord = 1;
  w.FileMod = true;
  for (int i = 1; i <= series; ++i) w.POP_Messreihe->AddRow(fw::Str(i));
  w.POP_Messreihe->SetListIndex(3);
  // Reading once before the loop keeps file access out of the measured time, unlike the
  // acquisition benchmark, whose timer action reads in each pass.
  w.ReadMesspage();  // a full page of every series
  for (auto _ : state) w.Paint_Graf();
  w.Close();
}
BENCHMARK(BM_ChartEvaluationPaint)->Unit(benchmark::kMicrosecond);

}  // namespace
