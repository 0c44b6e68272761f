// Drawing speed of the layer, and the CPU a window with a period-0 timer
// costs while it sits there.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <sys/resource.h>

#include "platform/fw.h"

namespace {

constexpr int kW = 541, kH = 323;

// A chart-like refresh: a white page, a grid and one trace of ~6000 short lines.
void DrawChartPage(fw::Graphics& g, int phase) {
  g.SetForeColor(fw::RGB(255, 255, 255));
  g.FillRect(0, 0, kW, kH);
  g.SetForeColor(fw::RGB(200, 200, 200));
  for (int x = 0; x < kW; x += 15) g.DrawLine(x, 0, x, kH - 1);
  for (int y = 0; y < kH; y += 15) g.DrawLine(0, y, kW - 1, y);
  g.SetForeColor(fw::RGB(0, 0, 255));
  int prevY = kH / 2;
  for (int i = 0; i < 6000; ++i) {
    int x = i * kW / 6000;
    int y = kH / 2 + ((i * 37 + phase) % 200) - 100;
    g.DrawLine(x, prevY, x + 1, y);
    prevY = y;
  }
  g.SetForeColor(fw::RGB(0, 0, 0));
  g.DrawRect(0, 0, kW, kH);
}

void BM_DrawLine6000(benchmark::State& state) {
  auto p = fw::NewPicture(kW, kH);
  auto& g = p->GetGraphics();
  int phase = 0;
  for (auto _ : state) {
    DrawChartPage(g, ++phase);
    benchmark::DoNotOptimize(p->Pixel(1, 1));
  }
  state.SetItemsProcessed(state.iterations() * 6000);
}
BENCHMARK(BM_DrawLine6000)->Unit(benchmark::kMicrosecond);

void BM_FillRectAndDrawPicture(benchmark::State& state) {
  auto page = fw::NewPicture(kW, kH);
  auto canvas = fw::NewPicture(kW, kH);
  for (auto _ : state) {
    auto& g = page->GetGraphics();
    g.SetForeColor(fw::RGB(255, 255, 255));
    g.FillRect(0, 0, kW, kH);
    canvas->GetGraphics().DrawPicture(*page, 0, 0);
    benchmark::DoNotOptimize(canvas->Pixel(2, 2));
  }
}
BENCHMARK(BM_FillRectAndDrawPicture)->Unit(benchmark::kMicrosecond);

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class FrameWindow : public fw::Window {
 public:
  fw::Timer refresh{*this, 2, 0};
  fw::Canvas* canvas = nullptr;
  std::shared_ptr<fw::Picture> page = fw::NewPicture(kW, kH);
  bool draw = false;
  int ticks = 0;

 protected:
  void Layout() override { SetDesignSize(744, 470); }
  void CreateControls() override {
    canvas = Add<fw::Canvas>("GraphCanvas", fw::Rect{14, 12, kW, kH});
    refresh.Action = [this] {
      ++ticks;
      if (!draw) return;
      DrawChartPage(page->GetGraphics(), ticks);
      canvas->GetGraphics().DrawPicture(*page, 0, 0);
    };
  }
};

// Real event loop for one second with the window's period-0 timer; reports
// the CPU used as a share of one core ("cpu_pct") and the timer turns.
void BM_IdleWindowPeriod0Timer(benchmark::State& state) {
  for (auto _ : state) {
    auto* w = new FrameWindow();
    w->draw = state.range(0) != 0;
    w->Build();
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    double cpu0 = CpuSeconds();
    loop.exec();
    double cpu = CpuSeconds() - cpu0;
    state.counters["cpu_pct"] = cpu * 100.0;
    state.counters["ticks_per_s"] = w->ticks;
    w->Close();
    delete w;
  }
}
BENCHMARK(BM_IdleWindowPeriod0Timer)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
