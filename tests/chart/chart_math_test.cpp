// The chart's arithmetic, checked directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "chart/ChartMath.h"
#include "platform/fw.h"
#include "tests/support/page_starts.h"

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
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::vector<float> v;
    int32_t p0;
    const char* minmax;  // "" where the page holds no number
    const char* step;
  };
  const Case cases[] = {
      {"plain", {2, 5, 4}, 100, "2(100)/5(101)", "3(102)"},
      {"all negative: the real maximum", {-3, -1, -7}, 0, "-7(2)/-1(1)", "6(3)"},
      {"a real 0 is a real minimum", {4, 0, 4}, 10, "0(11)/4(10)", "4(12)"},
      {"a series of zeros", {0, 0, 0}, 0, "0(0)/0(0)", "0(0)"},
      {"one value, no step", {1.5f}, 7, "1.5(7)/1.5(7)", "0(0)"},
      {"the first of equal extremes and steps", {1, 3, 1, 3}, 0, "1(0)/3(1)", "2(2)"},
      {"the last value is the largest", {1.5f, 2.5f, 3.5f, 200.5f}, 40, "1.5(40)/200.5(43)", "197(44)"},
      {"the last value is the smallest", {4, 3, 2, -9}, 0, "-9(3)/4(0)", "11(4)"},
      // Minimum and maximum start from the page's first number, with its position.
      {"NaN first", {nan, 1, 2, inf, 5}, 0, "1(1)/inf(3)", "inf(4)"},
      {"NaNs first, the rest below 0", {nan, nan, -4, -2}, 5, "-4(7)/-2(8)", "2(9)"},
      {"NaN last", {3, 1, nan}, 0, "1(1)/3(0)", "2(2)"},
      {"inf first", {inf, 1, -2}, 0, "-2(2)/inf(0)", "inf(2)"},
      {"-inf first", {-inf, 1, 2}, 0, "-inf(0)/2(2)", "inf(2)"},
      {"+0 first, then -0: the first zero stands", {0.0f, -0.0f, 1}, 0, "0(0)/1(2)", "1(3)"},
      {"-0 first", {-0.0f, 0.0f, -1}, 0, "-1(2)/0(0)", "1(3)"},
      {"only NaNs: nothing to show", {nan, nan}, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const chart::PageStats st = chart::ComputePageStats(c.v.data(), static_cast<int32_t>(c.v.size()), c.p0);
    EXPECT_EQ(st.any, *c.minmax != 0);
    if (!st.any) continue;
    EXPECT_EQ(chart::MinMaxText(st, 1), c.minmax);
    EXPECT_EQ(chart::GradientText(st), c.step);
  }
  EXPECT_FALSE(chart::ComputePageStats(nullptr, 0, 0).any);
  // -0 as the first number keeps its sign.
  const float negZero[] = {-0.0f, 1};
  EXPECT_TRUE(std::signbit(chart::ComputePageStats(negZero, 2, 0).min));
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

TEST(ChartMath, PositionsSpreadOverTheWholeFile) {
  const chart::PositionRange range{1, 1000};
  struct Case {
    int32_t longest, a;
  };
  for (const Case& c : {Case{12000, 20}, Case{16777200, 20}, Case{16777200, 500}, Case{2000, 20}, Case{1000, 1},
                        Case{300, 500}, Case{21, 20}, Case{22, 20}, Case{1, 20}}) {
    SCOPED_TRACE(testing::Message() << c.longest << " values, page length " << c.a);
    const int32_t last = chart::LastPageStart(c.longest, c.a);
    EXPECT_EQ(last, std::max(0, c.longest - 1 - c.a));
    int32_t before = -1;
    for (int32_t pos = 0; pos <= 1001; ++pos) {
      const int32_t f = chart::EvalPageStart(c.longest, c.a, range, pos);
      EXPECT_EQ(f, SpreadPageStart(c.longest, c.a, pos)) << pos;
      const chart::EvalPage page = chart::EvaluationPage(c.longest, c.a, f);
      // Never an empty page, never a page past the file's end, and a page
      // only as short as the file.
      ASSERT_GT(page.count, 0) << pos;
      EXPECT_EQ(page.count, std::min(c.a, c.longest)) << pos;
      EXPECT_LE(page.f + std::min(page.count, c.longest - 1), c.longest - 1) << pos;
      EXPECT_GE(f, before) << pos;
      before = f;
    }
    EXPECT_EQ(chart::EvalPageStart(c.longest, c.a, range, 1), 0);  // the first value
    const chart::EvalPage end = chart::EvaluationPage(c.longest, c.a, chart::EvalPageStart(c.longest, c.a, range, 1000));
    EXPECT_EQ(end.f + std::min(end.count, c.longest - 1), c.longest - 1);  // the last value

    // The nearest position of a page start, against every position.
    for (int32_t start : {0, 1, last / 3, last / 2, last - 1, last}) {
      if (start < 0) continue;
      int64_t best = INT64_MAX;
      for (int32_t q = 1; q <= 1000; ++q) best = std::min<int64_t>(best, std::llabs(SpreadPageStart(c.longest, c.a, q) - start));
      const int32_t q = chart::NearestPosition(start, c.longest, c.a, range);
      ASSERT_GE(q, 1);
      ASSERT_LE(q, 1000);
      EXPECT_EQ(std::llabs(SpreadPageStart(c.longest, c.a, q) - start), best) << start;
    }
  }
  // Before a file is loaded: nothing to spread.
  EXPECT_EQ(chart::EvalPageStart(0, 20, range, 500), 0);
  EXPECT_EQ(chart::EvaluationPage(0, 20, 0).count, 0);
  EXPECT_EQ(chart::NearestPosition(0, 0, 20, range), 1);
}

TEST(ChartMath, GoToValue) {
  const std::string ret = fw::Chr(13);
  // Every value of the series, the first and the last included.
  EXPECT_EQ(chart::GoToValue("0", ret, 200), 0);
  EXPECT_EQ(chart::GoToValue(" 50 ", ret, 200), 50);
  EXPECT_EQ(chart::GoToValue("199", ret, 200), 199);
  EXPECT_EQ(chart::GoToValue("12,6", ret, 200), 13);  // the nearest whole index
  EXPECT_EQ(chart::GoToValue("16777199", ret, 16777200), 16777199);
  // Outside the series, no number, another key, or no file: nothing.
  EXPECT_EQ(chart::GoToValue("12abc", ret, 200), 12);  // the number Val reads, as a key typed after it leaves it
  for (const char* t : {"200", "-1", "abc", "-", "", "1e30"}) EXPECT_FALSE(chart::GoToValue(t, ret, 200)) << t;
  EXPECT_FALSE(chart::GoToValue("50", "a", 200));
  EXPECT_FALSE(chart::GoToValue("0", ret, 0));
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
