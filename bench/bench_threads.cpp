// Cooperative threads: the cost of one switch to a thread and back, and of a
// loop that yields per value under production time slicing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/gui/thread.h"
#include "platform/gui/thread_internal.h"

namespace {

// One scheduler round that resumes a thread which yields at once: two stack
// switches, thread <-> scheduler.
void BM_YieldRoundTrip(benchmark::State& state) {
  fw::detail::SetDeterministicThreads(true);  // every yield switches
  bool stop = false;
  fw::Thread t;
  t.Body = [&] {
    while (!stop) fw::Yield();
  };
  t.Run();
  fw::detail::RunPendingThreads();  // starts it
  for (auto _ : state) fw::detail::RunPendingThreads();
  stop = true;
  while (t.IsRunning()) fw::detail::RunPendingThreads();
  fw::detail::SetDeterministicThreads(std::nullopt);
}
BENCHMARK(BM_YieldRoundTrip);

constexpr int kIterations = 10'000'000;

// A statistics step per value, like the evaluation's loops: sum, minimum,
// maximum and largest step.
struct Stats {
  double sum = 0, lo = 1e30, hi = -1e30, step = 0, last = 0;
  void Add(double v) {
    sum += v;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    step = std::max(step, std::fabs(v - last));
    last = v;
  }
};

// The 10-million-iteration loop inside a thread, driven by the scheduler as
// the event loop would drive it; yields per value or not at all.
void RunLoopInThread(benchmark::State& state, bool yieldEach) {
  fw::detail::SetDeterministicThreads(false);  // production slicing
  std::vector<float> values(4096);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(std::sin(i * 0.01) * 50.0);
  Stats stats;
  fw::Thread t;
  t.Body = [&] {
    for (int i = 0; i < kIterations; ++i) {
      stats.Add(values[static_cast<size_t>(i) & 4095]);
      if (yieldEach) fw::Yield();
    }
  };
  int64_t rounds = 0;
  for (auto _ : state) {
    t.Run();
    while (t.IsRunning()) {
      fw::detail::RunPendingThreads();
      ++rounds;
    }
    benchmark::DoNotOptimize(stats.sum);
  }
  state.counters["rounds"] = benchmark::Counter(static_cast<double>(rounds), benchmark::Counter::kAvgIterations);
  fw::detail::SetDeterministicThreads(std::nullopt);
}

void BM_Loop10MWithoutYields(benchmark::State& state) { RunLoopInThread(state, false); }
void BM_Loop10MYieldingEachValue(benchmark::State& state) { RunLoopInThread(state, true); }
BENCHMARK(BM_Loop10MWithoutYields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Loop10MYieldingEachValue)->Unit(benchmark::kMillisecond);

}  // namespace
