// Series statistics, duration text and the pure load steps, as tables.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "evaluation/Load.h"
#include "evaluation/SeriesStatistics.h"

namespace {

using evaluation::SeriesStats;

TEST(SeriesStatistics, Table) {
  struct Case {
    const char* what;
    std::vector<float> v;
    SeriesStats want;  // Min, Max, Gradient, MinPos, MaxPos, GradientPos
  };
  std::vector<Case> cases = {
      {"no values", {}, {1.0E10f, 0, 0, 0, 0, 0}},
      {"one value", {5.5f}, {1.0E10f, 0, 0, 0, 0, 0}},
      {"zero or below: the largest is found", {-1, -3, 0, -2}, {-3, 0, 3, 1, 2, 2}},
      {"all below zero: the maximum is a value of the series", {-3, -2, -8.25f, -4, -1.5f, -0.5f},
       {-8.25f, -1.5f, 6.25f, 2, 4, 2}},
      {"equal values above 0", {4, 4, 4}, {4, 4, 0, 0, 0, 0}},
      {"last value never an extreme, but in the last step", {2, 3, 100}, {2, 3, 97, 0, 1, 2}},
      {"last value small", {2, 3, -50}, {2, 3, 53, 0, 1, 2}},
      {"first of equal extremes keeps its place", {1, 5, 1, 5, 0}, {1, 5, 5, 0, 1, 4}},
      {"first of equal steps keeps its place", {0, 2, 0, 2}, {0, 2, 2, 0, 1, 1}},
      {"two values", {7, 3}, {7, 7, 4, 0, 0, 1}},
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::vector<Case> notNumbers = {
      // Minimum and maximum start from the first value that is a number.
      {"NaN first", {nan, 1, 2, inf, 5}, {1, inf, inf, 1, 3, 3}},
      {"NaNs first, the rest below 0", {nan, nan, -4, -2, -9}, {-4, -2, 7, 2, 3, 4}},
      {"NaN between", {3, nan, 1, 4}, {1, 3, 3, 2, 0, 3}},
      // Without a number among them the start values stand, as for a series without values.
      {"NaN before the last value only", {nan, 5}, {1.0E10f, 0, 0, 0, 0, 0}},
      {"only NaNs", {nan, nan, nan}, {1.0E10f, 0, 0, 0, 0, 0}},
      {"infinities are numbers", {-inf, inf, 0}, {-inf, inf, inf, 0, 1, 1}},
  };
  cases.insert(cases.end(), notNumbers.begin(), notNumbers.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(evaluation::ComputeSeriesStats(c.v.data(), static_cast<int32_t>(c.v.size())), c.want);
  }
}

// The statistics as plainly as they are defined, value by value: minimum and
// maximum over all values but the last from the first that is a number, the
// steps over all neighbours, strict comparisons.
SeriesStats PlainStats(const std::vector<float>& v) {
  SeriesStats s;
  bool started = false;
  for (size_t i = 0; i + 1 < v.size(); ++i) {
    const float x = v[i];
    const int32_t at = static_cast<int32_t>(i);
    if (!started && !std::isnan(x)) {
      s.Min = s.Max = x;
      s.MinPos = s.MaxPos = at;
      started = true;
    }
    if (x < s.Min) s.Min = x, s.MinPos = at;
    if (x > s.Max) s.Max = x, s.MaxPos = at;
  }
  for (size_t i = 1; i < v.size(); ++i) {
    const float d = v[i] > v[i - 1] ? v[i] - v[i - 1] : v[i - 1] - v[i];
    if (d > s.Gradient) s.Gradient = d, s.GradientPos = static_cast<int32_t>(i);
  }
  return s;
}

// Bit for bit, so a zero of the other sign is a difference.
std::string Bits(const SeriesStats& s) {
  char text[128];
  std::snprintf(text, sizeof text, "min %08x(%d) max %08x(%d) step %08x(%d)", std::bit_cast<uint32_t>(s.Min), s.MinPos,
                std::bit_cast<uint32_t>(s.Max), s.MaxPos, std::bit_cast<uint32_t>(s.Gradient), s.GradientPos);
  return text;
}

// The whole series at once, in runs of any length (the load hands over runs
// between two turns of the scheduler, and chunks of the file) and value by
// value give what the plain loop gives: with new extremes early, late, at
// block boundaries or in every block, ties, NaN, infinities, signed zeros
// and long flat stretches, and on random data.
TEST(SeriesStatistics, MatchesThePlainLoop) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  uint64_t seed = 7;
  auto next = [&seed] { seed = seed * 6364136223846793005ULL + 1442695040888963407ULL; return seed >> 33; };
  std::vector<std::vector<float>> series = {
      {}, {1}, {nan}, {-0.0f}, {1, 2}, {2, 1}, {nan, 1}, {1, nan}, {-0.0f, 0.0f}, {0.0f, -0.0f, 5},
      {-0.0f, 0.0f, -0.0f, 0.0f, 1}, {inf, inf, 1}, {-inf, -inf, -inf}, {inf, -inf, nan, 3}, {nan, inf, 2},
      {nan, nan, -inf, 0}, {3, nan, 3, nan, 1}, {1, 5, 1, 5, 0}, {0, 2, 0, 2}, {1e10f, 2e10f, 1}, {-1e10f, 0, 0}};
  for (size_t n : {3u, 7u, 8u, 9u, 17u, 1023u, 1024u, 1025u, 1026u, 2049u, 5000u}) {
    std::vector<float> wave, rising, falling, noisy, ties, zeros, flat(n, -0.0f);
    for (size_t i = 0; i < n; ++i) {
      wave.push_back(static_cast<float>(std::sin(static_cast<double>(i) * 0.01) * 100));
      rising.push_back(static_cast<float>(i) * 0.5f);  // a new maximum in every block
      falling.push_back(-static_cast<float>(i * i));   // a new minimum and a new step in every block
      noisy.push_back(static_cast<float>(next() % 20001) / 100.0f - 100.0f);
      ties.push_back(static_cast<float>(next() % 3) - 1.0f);  // equal extremes and steps, and both zeros
      if (ties.back() == 0.0f && next() % 2) ties.back() = -0.0f;
      zeros.push_back(next() % 2 ? 5.0f : next() % 2 ? 0.0f : -0.0f);  // the smallest: zeros of both signs
    }
    std::vector<float> negated = zeros;  // the largest: zeros of both signs
    for (float& x : negated) x = -x;
    for (auto* v : {&wave, &rising, &falling, &noisy, &ties, &zeros, &negated, &flat}) series.push_back(*v);
    series.push_back(std::vector<float>(n, nan));
    std::vector<float> special = noisy;
    special[n / 2] = nan;
    special[n / 3] = inf;
    special[n - 2] = -inf;
    special[n - 1] = 1e30f;  // the last value takes part in the last step only
    series.push_back(special);
    std::vector<float> nanFirst = wave;
    nanFirst[0] = nanFirst[1] = nan;
    series.push_back(nanFirst);
    std::vector<float> nanStart(n, nan);  // the first number late
    nanStart[n - 2] = -3;
    series.push_back(nanStart);
    flat[n - 3] = 0.0f;
    flat[n - 4 + n % 2] = 2.0f;
    series.push_back(flat);
    // Extremes and steps on either side of a block boundary.
    for (size_t at : {size_t{1022}, size_t{1023}, size_t{1024}, size_t{1025}}) {
      if (at + 1 >= n) continue;
      std::vector<float> edge(n, 1.0f);
      edge[at] = 9;
      edge[at + 1] = -9;
      series.push_back(edge);
      edge[at - 1] = 9;  // a tie just before the boundary wins
      series.push_back(edge);
    }
  }
  for (int k = 0; k < 20; ++k) {  // random lengths and random bits, NaNs and infinities among them
    std::vector<float> v(next() % 4000);
    for (float& x : v) x = std::bit_cast<float>(static_cast<uint32_t>(next() << 1 | (next() & 1)));
    series.push_back(v);
  }
  for (const auto& v : series) {
    SCOPED_TRACE(::testing::Message() << v.size() << " values");
    const std::string want = Bits(PlainStats(v));
    EXPECT_EQ(Bits(evaluation::ComputeSeriesStats(v.data(), static_cast<int32_t>(v.size()))), want);
    evaluation::SeriesStatsCalculator one, runs;
    for (float x : v) one.Add(x);
    EXPECT_EQ(Bits(one.Result()), want);
    for (size_t at = 0; at < v.size();) {
      const size_t take = std::min(v.size() - at, 1 + next() % 1500);
      runs.Add(v.data() + at, take);
      at += take;
    }
    EXPECT_EQ(Bits(runs.Result()), want);
  }
}

TEST(SeriesStatistics, FieldTexts) {
  EXPECT_EQ(evaluation::MinMaxText({1.0E10f, 0, 0, 0, 0, 0}), "10000000000(0)/0(0)");
  EXPECT_EQ(evaluation::MinMaxText({-2.25f, 12.5f, 0, 3, 17, 0}), "-2.25(3)/12.5(17)");
  EXPECT_EQ(evaluation::GradientText({0, 0, 0.75f, 0, 0, 9}), "0.75(9)");
}

TEST(Messzeit, Table) {
  using evaluation::DateOrder;
  struct Case {
    const char* what;
    const char *d0, *t0, *d1, *t1;
    DateOrder form;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"next day, borrows down to the day", "01.03.09", "23:50:10", "02.03.09", "00:10:05", DateOrder::DayFirst,
       "0 J.  0 Mon.  0 T.  0 St. 19 Min. 55 Sec. "},
      {"same day, earlier stop hour: T -1, St 23", "10.05.09", "10:00:00", "10.05.09", "09:00:00",
       DateOrder::DayFirst, "0 J.  0 Mon.  -1 T.  23 St. 0 Min. 0 Sec. "},
      {"month and year borrow", "15.03.09", "00:00:00", "10.01.10", "00:00:00", DateOrder::DayFirst,
       "0 J.  9 Mon.  25 T.  0 St. 0 Min. 0 Sec. "},
      {"day borrow after the month test: M -1", "15.03.09", "00:00:00", "10.03.09", "00:00:00",
       DateOrder::DayFirst, "0 J.  -1 Mon.  25 T.  0 St. 0 Min. 0 Sec. "},
      {"years, months, days", "01.01.05", "08:00:00", "03.04.07", "09:30:15", DateOrder::DayFirst,
       "2 J.  3 Mon.  2 T.  1 St. 30 Min. 15 Sec. "},
      {"stop year below start year", "31.12.99", "23:00:00", "01.01.00", "01:00:00", DateOrder::DayFirst, ""},
      {"dump without stop stamp", "01.03.09", "10:00:00", "Kein    ", "Kein    ", DateOrder::DayFirst, ""},
      {"empty stop time", "01.03.09", "10:00:00", "01.03.09", "", DateOrder::DayFirst, ""},
      {"short start date", "01.03", "10:00:00", "01.03.09", "11:00:00", DateOrder::DayFirst, ""},
      {"letters count as 0", "aa.03.09", "10:00:00", "05.03.09", "10:00:00", DateOrder::DayFirst,
       "0 J.  0 Mon.  5 T.  0 St. 0 Min. 0 Sec. "},
      {"run stamps: month first", "01-03-09", "23:50:10", "01-04-09", "00:10:05", DateOrder::MonthFirst,
       "0 J.  0 Mon.  0 T.  0 St. 19 Min. 55 Sec. "},
      {"run stamps over a month end", "01-31-09", "12:00:00", "02-01-09", "12:00:00", DateOrder::MonthFirst,
       "0 J.  0 Mon.  0 T.  0 St. 0 Min. 0 Sec. "},
      {"placeholder stamps of an unfinished run", "00000000", "00000000", "00000000", "00000000",
       DateOrder::DayFirst, "0 J.  0 Mon.  0 T.  0 St. 0 Min. 0 Sec. "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(evaluation::DurationText(c.d0, c.t0, c.d1, c.t1, c.form), c.want);
  }
}

TEST(Messzeit, DateFormFollowsTheSeparator) {
  EXPECT_EQ(evaluation::DateOrderOf("01-03-09"), evaluation::DateOrder::MonthFirst);
  EXPECT_EQ(evaluation::DateOrderOf("01.03.09"), evaluation::DateOrder::DayFirst);
  EXPECT_EQ(evaluation::DateOrderOf(""), evaluation::DateOrder::DayFirst);
}

TEST(Load, HeaderParts) {
  struct Case {
    std::string kopf;
    evaluation::HeaderParts want;  // Unit, StartDate, StartTime, StopDate, StopTime
  };
  const std::vector<Case> cases = {
      {"Start:01-03-09(23:50:10; Stop:01-04-09)00:10:05;Einheit:nT",
       {"nT", "01-03-09", "23:50:10", "01-04-09", "00:10:05"}},
      {"Start:01-03-09(23:50:10; Stop:01-04-09)00:10:05;Einheit:µT",
       {"µT", "01-03-09", "23:50:10", "01-04-09", "00:10:05"}},
      {"Start:01-03-09(23:50:10; Stop:01-04-09)00:10:05;Einheit:",
       {"µT", "01-03-09", "23:50:10", "01-04-09", "00:10:05"}},
      // The unit is the text after "Einheit:", not an "nT" in a stamp.
      {"Start:nT-03-09(23:50:10; Stop:01-04-09)00:10:05;Einheit:µT",
       {"µT", "nT-03-09", "23:50:10", "01-04-09", "00:10:05"}},
      {"Start:nT-03-09(23:50:10; Stop:01-04-09)00:10:05;Einheit:",
       {"µT", "nT-03-09", "23:50:10", "01-04-09", "00:10:05"}},
      // Without the marker an "nT" anywhere counts.
      {"Start:nT-03-09(23:50:10; Stop:01-04-09)00:10:05",
       {"nT", "nT-03-09", "23:50:10", "01-04-09", "00:10:05"}},
      {std::string(59, '0'), {"µT", "00000000", "00000000", "00000000", "00000000"}},
      // Missing markers: from character 6, 1, 5 and 1.
      {"abcdefghijklmnop", {"µT", "fghijklm", "abcdefgh", "efghijkl", "abcdefgh"}},
      {"", {"µT", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kopf);
    EXPECT_EQ(evaluation::SplitHeader(c.kopf), c.want);
  }
}

TEST(Load, PageLength) {
  struct Case {
    int32_t def, first, want;
  };
  for (const Case& c : std::vector<Case>{{20, 7, 7}, {20, 0, 20}, {20, 20, 20}, {20, 300, 20}, {20, -1, 20}, {20, 1, 1}}) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(evaluation::LoweredPageLength(c.def, c.first), c.want);
  }
  EXPECT_EQ(evaluation::PageLengthRow(7, 500), 6);
  EXPECT_EQ(evaluation::PageLengthRow(500, 500), 499);
  EXPECT_EQ(evaluation::PageLengthRow(600, 500), 499);  // no row beyond 500: the last one
  EXPECT_EQ(evaluation::PageLengthRow(0, 500), 0);
  EXPECT_EQ(evaluation::PageLengthRow(7, 0), -1);
}

TEST(Load, DumpMarker) {
  struct Case {
    const char* line;
    bool dump;
  };
  for (const Case& c : std::vector<Case>{{"DUX2", true},
                                         {"   DUX2  ", true},
                                         {"Gerät 3D-DUX2 Speicher", true},
                                         {"dux2", false},
                                         {"DUX 2", false},
                                         {"Start:01-03-09", false}}) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(evaluation::IsDumpMarker(c.line), c.dump);
  }
}

}  // namespace
