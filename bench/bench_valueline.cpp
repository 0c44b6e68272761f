/*
 * Measures how fast received text becomes numbers. A prepared text is cut into chunks of a given
 * size, ReceiveBuffer hands back lines, and ValueOfLine turns them into values for a sum; lines
 * that yield nothing are left out of it.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "acquisition/ReceiveBuffer.h"
#include "acquisition/ValueLine.h"

namespace {

// Received text as a meter sends it, fed in serial-sized chunks.
std::string MeterText() {
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    text += std::to_string(i % 2000 - 1000) + "." + std::to_string(i % 100) + (i % 3 ? " nT\r\n" : " \xC2\xB5T\r\n");
    if (i % 97 == 0) text += "ERROR\r\n";
  }
  return text;
}

void BM_ParseReceivedText(benchmark::State& state) {
  const std::string text = MeterText();
  const size_t chunk = static_cast<size_t>(state.range(0));
  double sum = 0;
  for (auto _ : state) {
    // Must outlive the chunks of one pass: at 7 bytes each, every value line spans at least two.
    acquisition::ReceiveBuffer buffer;
    for (size_t at = 0; at < text.size(); at += chunk) {
      buffer.Feed(std::string_view(text).substr(at, chunk), [&](std::string_view line) {
        if (auto v = acquisition::ValueOfLine(line)) sum += static_cast<float>(*v);
      });
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseReceivedText)->Arg(7)->Arg(64)->Arg(4096);

}  // namespace
