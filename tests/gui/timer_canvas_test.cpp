// Timers in virtual time, and the canvas's Paint and backing picture.
#include <gtest/gtest.h>

#include "platform/testing/harness.h"

namespace {

using fw::testing::Harness;

class Clocked : public fw::Window {
 public:
  fw::Timer repeat{*this, 2, 100};
  fw::Timer frame{*this, 2, 0};
  fw::Timer off{*this, 0, 10};
  std::vector<std::string> fired;
  fw::Canvas* canvas = nullptr;
  int paints = 0;

 protected:
  void Layout() override { SetDesignSize(120, 80); }
  void CreateControls() override {
    repeat.Action = [this] { fired.push_back("r" + std::to_string(fw::Date::Now().Second)); };
    frame.Action = [this] { fired.push_back("f"); };
    off.Action = [this] { fired.push_back("off"); };
    canvas = Add<fw::Canvas>("canvas", fw::Rect{10, 10, 50, 40});
    canvas->Paint = [this](fw::Graphics& g) {
      ++paints;
      g.SetForeColor(fw::RGB(255, 0, 0));
      g.FillRect(0, 0, g.Width(), g.Height());
    };
  }
  void Event_Open() override { frame.SetEnabled(false); }
};

using TimerTest = Harness;

TEST_F(TimerTest, RepeatingTimersFireInVirtualTimeAndRestartOnChange) {
  auto& w = fw::ImplicitInstance<Clocked>();
  Advance(99);
  EXPECT_TRUE(w.fired.empty());
  Advance(1);
  EXPECT_EQ(w.fired, (std::vector<std::string>{"r0"}));
  Advance(250);  // 200 and 300
  EXPECT_EQ(w.fired.size(), 3u);
  // A change that leaves it active restarts the countdown: 50 ms into the
  // period, a new period of 100 ms fires at +100, not at +50.
  Advance(0);
  w.fired.clear();
  w.repeat.SetPeriod(100);
  Advance(99);
  EXPECT_TRUE(w.fired.empty());
  Advance(1);
  EXPECT_EQ(w.fired.size(), 1u);
  // Mode 0 stops it; switching back on counts from then.
  w.repeat.SetMode(0);
  Advance(1000);
  EXPECT_EQ(w.fired.size(), 1u);
  EXPECT_FALSE(w.repeat.Active());
  w.repeat.SetMode(2);
  Advance(1000);
  EXPECT_EQ(w.fired.size(), 11u);
  // The virtual clock moves Date::Now too.
  EXPECT_EQ(w.fired.back(), "r" + std::to_string((350 + 100 + 1000 + 1000) / 1000));
}

TEST_F(TimerTest, PeriodZeroFiresOncePerFrameAndTimersEndWithTheWindow) {
  auto& w = fw::ImplicitInstance<Clocked>();
  w.repeat.SetMode(0);
  w.frame.SetEnabled(true);
  Advance(330);
  EXPECT_EQ(w.fired.size(), 10u);  // every 33 ms
  w.Close();
  Advance(1000);
  EXPECT_EQ(w.fired.size(), 10u);
  EXPECT_FALSE(w.frame.Active());
}

class Reentrant : public fw::Window {
 public:
  fw::Timer t{*this, 2, 10};
  int depth = 0, maxDepth = 0, runs = 0;
  std::function<void()> inside;

 protected:
  void CreateControls() override {
    t.Action = [this] {
      ++runs;
      maxDepth = std::max(maxDepth, ++depth);
      if (inside) inside();
      --depth;
    };
  }
};

TEST_F(TimerTest, ATimerIsNeverReEntered) {
  auto& w = fw::ImplicitInstance<Reentrant>();
  w.inside = [&] {
    w.inside = nullptr;
    w.t.Fire();  // a turn while the Action still runs (a nested loop) is dropped
  };
  Advance(10);
  EXPECT_EQ(w.runs, 1);
  EXPECT_EQ(w.maxDepth, 1);
}

TEST_F(TimerTest, CanvasPaintsOnFirstShowAndRefreshAndKeepsCodeDrawing) {
  auto& w = fw::ImplicitInstance<Clocked>();
  EXPECT_EQ(w.paints, 1);
  EXPECT_EQ(w.canvas->Backing().Pixel(0, 0), 0xFF0000u);
  Pump();
  EXPECT_EQ(w.paints, 1);  // a plain repaint only shows the backing picture
  auto& g = w.canvas->GetGraphics();
  g.SetForeColor(fw::RGB(0, 0, 255));
  g.DrawLine(0, 0, 49, 0);
  Pump();
  EXPECT_EQ(w.canvas->Backing().Pixel(10, 0), 0x0000FFu);
  w.Refresh();
  EXPECT_EQ(w.paints, 2);
  EXPECT_EQ(w.canvas->Backing().Pixel(10, 0), 0xFF0000u);
  w.canvas->Invalidate();
  Pump();
  EXPECT_EQ(w.paints, 3);
  // MouseDown with canvas coordinates.
  int mx = -1, my = -1;
  w.canvas->MouseDown = [&](int x, int y) {
    mx = x;
    my = y;
    return false;
  };
  MouseDown(w.canvas, 30, 5);
  EXPECT_EQ(mx, 30);
  EXPECT_EQ(my, 5);
}

}  // namespace
