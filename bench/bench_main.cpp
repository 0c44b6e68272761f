// The main of the benchmark program: a QApplication on the offscreen platform
// first, so benchmarks may build windows and draw text.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include "platform/gui/internal/core.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  fw::detail::QuietOffscreenMessages();
  QApplication app(argc, argv);
  fw::detail::EnsureQtApp();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
