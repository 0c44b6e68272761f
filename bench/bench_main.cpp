// The main of the benchmark program: a QApplication on the offscreen platform
// first, so benchmarks may build windows and draw text. The program fails
// when a benchmark stopped with an error (a peer missing, outputs that
// differ, work that did not finish), so a run that measured nothing is not
// taken for one that did.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/gui/internal/core.h"

namespace {

// Shows every run through the reporter the command line chose and counts the
// ones that stopped with an error.
class CountingErrors final : public benchmark::BenchmarkReporter {
 public:
  explicit CountingErrors(benchmark::BenchmarkReporter* shown) : shown_(shown) {}
  bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) errors_ += run.error_occurred ? 1 : 0;
    shown_->ReportRuns(runs);
  }
  void Finalize() override { shown_->Finalize(); }
  int Errors() const { return errors_; }

 private:
  benchmark::BenchmarkReporter* shown_;
  int errors_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  fw::detail::QuietOffscreenMessages();
  QApplication app(argc, argv);
  fw::detail::EnsureQtApp();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CountingErrors reporter(benchmark::CreateDefaultDisplayReporter());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (reporter.Errors() > 0) {
    std::fprintf(stderr, "vek_bench: %d benchmark%s stopped with an error\n", reporter.Errors(),
                 reporter.Errors() == 1 ? "" : "s");
    return 1;
  }
  return 0;
}
