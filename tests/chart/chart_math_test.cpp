// The chart's arithmetic, checked directly.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chart/ChartMath.h"
#include "platform/fw.h"

using chart::Label;

TEST(ChartMath, YLabelsForScaleBoundSeven) {
  // largest absolute page value 6.2 gives E = 7
  const int32_t e = chart::ScaleBound(6.2f);
  EXPECT_EQ(e, 7);
  EXPECT_FLOAT_EQ(chart::YScalar(323, e), 161.5f / 7);
  const std::vector<Label> want = {{"3.5", 15, 94}, {"7", 15, 34}, {"-3.5", 15, 230}, {"-7", 15, 297}};
  EXPECT_EQ(chart::YLabels(e, 323, 15), want);
  // E of 2 or less draws no label
  EXPECT_EQ(chart::ScaleBound(0.9f), 2);
  EXPECT_TRUE(chart::YLabels(2, 323, 15).empty());
  // huge and non-finite bounds saturate instead of overflowing
  EXPECT_EQ(chart::ScaleBound(std::numeric_limits<float>::infinity()), INT32_MAX);
}

TEST(ChartMath, XLabels) {
  chart::XLabelInput acq;
  acq.start = 1000;
  acq.end = 1250;
  acq.squares = 36;
  acq.yPosMax = 323;
  std::vector<Label> want;
  const int xs[] = {12, 87, 162, 237, 312, 387, 462, 537};
  const char* ts[] = {"1000", "1035", "1070", "1105", "1139", "1174", "1209", "1244"};
  for (int i = 0; i < 8; ++i) want.push_back({ts[i], xs[i], 160});  // Ceil(161.5) - 7.5 + 5 = 159.5
  EXPECT_EQ(chart::XLabels(acq), want);

  // a page starting at 0 has no label at q = 0
  acq.start = 0;
  acq.end = 20;
  EXPECT_EQ(chart::XLabels(acq).front().x, 87);

  chart::XLabelInput ev;
  ev.evaluation = true;
  ev.start = 0;
  ev.f = 0;
  ev.end = 20;
  ev.squares = 35;
  ev.yPosMax = 392;
  want.clear();
  for (int i = 1; i <= 6; ++i) want.push_back({fw::Str(3 * i), 15 * 5 * i + 12, 194});
  EXPECT_EQ(chart::XLabels(ev), want);

  // no labels for an empty page, a divisor below 1 or a square size below 1
  ev.end = 0;
  EXPECT_TRUE(chart::XLabels(ev).empty());
  ev.end = 20;
  ev.squares = 1;
  EXPECT_TRUE(chart::XLabels(ev).empty());
  acq.squares = INT32_MAX;  // what a square size of 0 would give
  acq.s = 0;
  EXPECT_TRUE(chart::XLabels(acq).empty());
}

TEST(ChartMath, PageStatistics) {
  struct Case {
    std::vector<float> v;
    int32_t p0;
    const char* minmax;
    const char* step;
  };
  const Case cases[] = {
      {{2, 5, 4}, 100, "2(100)/5(101)", "3(102)"},
      {{-3, -1, -7}, 0, "-7(2)/-1(1)", "6(3)"},      // all negative: the real maximum
      {{4, 0, 4}, 10, "0(11)/4(10)", "4(12)"},       // a real 0 is a real minimum
      {{0, 0, 0}, 0, "0(0)/0(0)", "0(0)"},           // a series of zeros
      {{1.5f}, 7, "1.5(7)/1.5(7)", "0(0)"},          // one value, no step
      {{1, 3, 1, 3}, 0, "1(0)/3(1)", "2(2)"},        // the first of equal extremes and steps
  };
  for (const Case& c : cases) {
    const chart::PageStats st = chart::ComputePageStats(c.v.data(), static_cast<int32_t>(c.v.size()), c.p0);
    EXPECT_TRUE(st.any);
    EXPECT_EQ(chart::MinMaxText(st, 1), c.minmax);
    EXPECT_EQ(chart::GradientText(st), c.step);
  }
  EXPECT_FALSE(chart::ComputePageStats(nullptr, 0, 0).any);
}

TEST(ChartMath, RealValuesOnPage) {
  // a series of 5 values
  EXPECT_EQ(chart::RealValuesOnPage(5, 0, 20), 5);
  EXPECT_EQ(chart::RealValuesOnPage(5, 4, 20), 1);
  EXPECT_EQ(chart::RealValuesOnPage(5, 5, 20), 0);
  EXPECT_EQ(chart::RealValuesOnPage(5, 9, 20), 0);
  EXPECT_EQ(chart::RealValuesOnPage(5, 0, 2), 3);  // the page holds indices 0 .. 2
  EXPECT_EQ(chart::RealValuesOnPage(0, 0, 20), 0);
}

TEST(ChartMath, TraceRows) {
  // 0.9 times the integer of the value, then scaled around mid
  EXPECT_EQ(chart::TraceY(10, 1, 100), 91);
  EXPECT_EQ(chart::TraceY(-10, 1, 100), 109);
  EXPECT_EQ(chart::TraceY(0.4, 1, 100), 100);
  // huge and non-finite values saturate instead of overflowing
  EXPECT_EQ(chart::TraceY(3e38, 1, 100), fw::CInt(-INT32_MAX * 0.9 + 100));
  EXPECT_EQ(chart::TraceY(std::nan(""), 1, 100), 100);
  // n = 20 on 530 columns holds each index over a run of columns
  const float ppv = static_cast<float>(530 / 20.0);
  EXPECT_EQ(chart::TraceIndex(0, ppv), 0);
  EXPECT_EQ(chart::TraceIndex(26, ppv), 1);
  EXPECT_EQ(chart::TraceIndex(529, ppv), 20);
}

TEST(ChartMath, SeriesColoursAndClock) {
  EXPECT_EQ(*chart::SeriesColor(0), fw::RGB(0, 0, 0));
  EXPECT_EQ(*chart::SeriesColor(10), fw::RGB(50, 150, 200));
  EXPECT_FALSE(chart::SeriesColor(11).has_value());
  fw::Date d;
  d.Hour = 14, d.Minute = 7, d.Second = 59;
  EXPECT_EQ(chart::ClockText(d), "14:07:59");
  d.Hour = 9, d.Minute = 5, d.Second = 3;
  EXPECT_EQ(chart::ClockText(d), "09:05:03");
}

TEST(ChartMath, GoToPosition) {
  const std::string ret = fw::Chr(13);
  // scaled by the longest series: the page then starts at the value typed
  EXPECT_EQ(chart::GoToPosition("50", ret, 200, 1, 1000), 250);
  EXPECT_EQ(chart::GoToPosition(" 500", ret, 1000, 1, 1000), 500);
  EXPECT_EQ(chart::EvalPageStart(200, 1000, 250), 50);
  // range test before the key test; the ends and garbage do nothing
  for (const char* t : {"1", "0", "abc", "199", "-5", ""}) EXPECT_FALSE(chart::GoToPosition(t, ret, 200, 1, 1000)) << t;
  EXPECT_FALSE(chart::GoToPosition("50", "a", 200, 1, 1000));
  // a target of Minimum + 1 or less keeps the position
  EXPECT_FALSE(chart::GoToPosition("2", ret, 1000, 1, 1000));
  EXPECT_EQ(chart::GoToPosition("3", ret, 1000, 1, 1000), 3);
  // before any load the longest series is 0: nothing passes
  EXPECT_FALSE(chart::GoToPosition("5", ret, 0, 1, 1000));
}

TEST(ChartMath, AutoScrollClicks) {
  using chart::ScrollTimer;
  struct Case {
    float s;
    int x;
    float want;
    ScrollTimer timer;
  };
  const Case cases[] = {
      {0, 266, 1, ScrollTimer::Start},  {0, 265, -1, ScrollTimer::Start},  // 265 is the left half
      {2, 400, 3, ScrollTimer::Keep},   {-2, 10, -3, ScrollTimer::Keep},
      {3, 10, 0, ScrollTimer::Stop},    {-1, 300, 0, ScrollTimer::Stop},
  };
  for (const Case& c : cases) {
    const chart::ScrollClick r = chart::AutoScrollClick(c.s, c.x, 530);
    EXPECT_EQ(r.save_scroll, c.want) << c.s << " " << c.x;
    EXPECT_EQ(r.timer, c.timer) << c.s << " " << c.x;
  }
  EXPECT_EQ(chart::AutoScrollTarget(998, 1), 1003);
  EXPECT_EQ(chart::AutoScrollTarget(500, -3), 485);
  EXPECT_TRUE(chart::AutoScrollEnds(1000, 1, 1000));
  EXPECT_TRUE(chart::AutoScrollEnds(1, 1, 1000));
  EXPECT_FALSE(chart::AutoScrollEnds(2, 1, 1000));
}
