// Series statistics, duration text and the pure load steps, as tables.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>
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
      {"one value: its minimum and maximum, no step", {5.5f}, {5.5f, 5.5f, 0, 0, 0, 0}},
      {"zero or below: the largest is found", {-1, -3, 0, -2}, {-3, 0, 3, 1, 2, 2}},
      {"all below zero: the maximum is a value of the series", {-3, -2, -8.25f, -4, -1.5f, -0.5f},
       {-8.25f, -0.5f, 6.25f, 2, 5, 2}},
      {"equal values above 0", {4, 4, 4}, {4, 4, 0, 0, 0, 0}},
      {"the last value is the largest", {2, 3, 100}, {2, 100, 97, 0, 2, 2}},
      {"the last value is the smallest", {2, 3, -50}, {-50, 3, 53, 2, 1, 2}},
      {"a rising series ends at its maximum", {1.5f, 2.5f, 3.5f}, {1.5f, 3.5f, 1, 0, 2, 1}},
      {"first of equal extremes keeps its place", {1, 5, 1, 5, 1}, {1, 5, 4, 0, 1, 1}},
      {"first of equal steps keeps its place", {0, 2, 0, 2}, {0, 2, 2, 0, 1, 1}},
      {"two values", {7, 3}, {3, 7, 4, 1, 0, 1}},
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::vector<Case> notNumbers = {
      // Minimum and maximum start from the first value that is a number.
      {"NaN first", {nan, 1, 2, inf, 5}, {1, inf, inf, 1, 3, 3}},
      {"NaNs first, the rest below 0", {nan, nan, -4, -2, -9}, {-9, -2, 7, 4, 3, 4}},
      {"NaN between", {3, nan, 1, 4}, {1, 4, 3, 2, 3, 3}},
      {"NaN last", {3, 1, nan}, {1, 3, 2, 1, 0, 1}},
      {"only the last value a number", {nan, 5}, {5, 5, 0, 1, 1, 0}},
      // Without a number among them the start values stand, as for a series without values.
      {"only NaNs", {nan, nan, nan}, {1.0E10f, 0, 0, 0, 0, 0}},
      {"infinities are numbers", {-inf, inf, 0}, {-inf, inf, inf, 0, 1, 1}},
      {"infinity last", {1, 2, inf}, {1, inf, inf, 0, 2, 2}},
  };
  cases.insert(cases.end(), notNumbers.begin(), notNumbers.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(evaluation::ComputeSeriesStats(c.v.data(), static_cast<int32_t>(c.v.size())), c.want);
  }
}

// The statistics as plainly as they are defined, value by value: minimum and
// maximum over all values from the first that is a number, the steps over
// all neighbours, strict comparisons.
SeriesStats PlainStats(const std::vector<float>& v) {
  SeriesStats s;
  bool started = false;
  for (size_t i = 0; i < v.size(); ++i) {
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
    special[n - 1] = 1e30f;  // the last value is the largest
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

// The time that passed, in calendar months, days and the rest (the expected
// texts are Python's dateutil.relativedelta of the two moments).
TEST(Messzeit, Table) {
  using evaluation::DateOrder;
  struct Case {
    const char* what;
    const char *d0, *t0, *d1, *t1;
    DateOrder form;
    const char* want;
  };
  constexpr DateOrder kDay = DateOrder::DayFirst, kMonth = DateOrder::MonthFirst;
  const std::vector<Case> cases = {
      {"same day", "12.03.24", "10:15:00", "12.03.24", "11:00:30", kDay, "0 J.  0 Mon.  0 T.  0 St. 45 Min. 30 Sec. "},
      {"over midnight", "01.03.09", "23:50:10", "02.03.09", "00:10:05", kDay,
       "0 J.  0 Mon.  0 T.  0 St. 19 Min. 55 Sec. "},
      {"end of February", "28.02.26", "23:59:58", "01.03.26", "00:00:03", kDay,
       "0 J.  0 Mon.  0 T.  0 St. 0 Min. 5 Sec. "},
      {"end of February in a leap year", "28.02.24", "23:59:58", "01.03.24", "00:00:03", kDay,
       "0 J.  0 Mon.  1 T.  0 St. 0 Min. 5 Sec. "},
      {"year end", "31.12.25", "23:59:50", "01.01.26", "00:00:10", kDay, "0 J.  0 Mon.  0 T.  0 St. 0 Min. 20 Sec. "},
      {"a month from the 31st ends on the last of February", "31.01.25", "12:00:00", "28.02.25", "12:00:00", kDay,
       "0 J.  1 Mon.  0 T.  0 St. 0 Min. 0 Sec. "},
      {"the same in a leap year", "31.01.24", "12:00:00", "29.02.24", "12:00:00", kDay,
       "0 J.  1 Mon.  0 T.  0 St. 0 Min. 0 Sec. "},
      {"one day short of it", "31.01.24", "12:00:00", "28.02.24", "12:00:00", kDay,
       "0 J.  0 Mon.  28 T.  0 St. 0 Min. 0 Sec. "},
      {"a month and a day", "30.01.25", "00:00:00", "01.03.25", "00:00:00", kDay,
       "0 J.  1 Mon.  1 T.  0 St. 0 Min. 0 Sec. "},
      {"a second short of a month", "31.03.24", "23:00:00", "30.04.24", "22:59:59", kDay,
       "0 J.  0 Mon.  29 T.  23 St. 59 Min. 59 Sec. "},
      {"over a year end", "15.03.09", "00:00:00", "10.01.10", "00:00:00", kDay,
       "0 J.  9 Mon.  26 T.  0 St. 0 Min. 0 Sec. "},
      {"years, months, days", "01.01.05", "08:00:00", "03.04.07", "09:30:15", kDay,
       "2 J.  3 Mon.  2 T.  1 St. 30 Min. 15 Sec. "},
      {"a year from the 29th of February", "29.02.24", "06:00:00", "28.02.25", "06:00:00", kDay,
       "1 J.  0 Mon.  0 T.  0 St. 0 Min. 0 Sec. "},
      {"run stamps: month first", "01-03-09", "23:50:10", "01-04-09", "00:10:05", kMonth,
       "0 J.  0 Mon.  0 T.  0 St. 19 Min. 55 Sec. "},
      {"run stamps over a month end", "01-31-09", "12:00:00", "02-01-09", "12:00:00", kMonth,
       "0 J.  0 Mon.  1 T.  0 St. 0 Min. 0 Sec. "},
      {"run stamps at the end of February", "02-28-26", "23:59:58", "03-01-26", "00:00:03", kMonth,
       "0 J.  0 Mon.  0 T.  0 St. 0 Min. 5 Sec. "},
      // No duration: a stop before the start, or a stamp that names no moment.
      {"stop before the start on the same day", "10.05.09", "10:00:00", "10.05.09", "09:00:00", kDay, ""},
      {"stop year below start year", "31.12.99", "23:00:00", "01.01.00", "01:00:00", kDay, ""},
      {"dump without stop stamp", "01.03.09", "10:00:00", "Kein    ", "Kein    ", kDay, ""},
      {"a dump's date in words", "Mittwoch", "10:00:00", "01.03.26", "11:00:00", kDay, ""},
      {"empty stop time", "01.03.09", "10:00:00", "01.03.09", "", kDay, ""},
      {"short start date", "01.03", "10:00:00", "01.03.09", "11:00:00", kDay, ""},
      {"letters for the day", "aa.03.09", "10:00:00", "05.03.09", "10:00:00", kDay, ""},
      {"placeholder stamps of an unfinished run", "00000000", "00000000", "00000000", "00000000", kDay, ""},
      {"no 31st of April", "31.04.24", "10:00:00", "01.05.24", "10:00:00", kDay, ""},
      {"no 29th of February in 2025", "29.02.25", "10:00:00", "01.03.25", "10:00:00", kDay, ""},
      {"day and month swapped in a run stamp", "13-01-24", "10:00:00", "13-02-24", "10:00:00", kMonth, ""},
      {"hour 24", "01.03.24", "24:00:00", "02.03.24", "10:00:00", kDay, ""},
      {"minute 60", "01.03.24", "10:00:00", "02.03.24", "10:60:00", kDay, ""},
      {"a blank in a part", "01.03.24", "10: 5:00", "02.03.24", "10:00:00", kDay, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(evaluation::DurationText(c.d0, c.t0, c.d1, c.t1, c.form), c.want);
  }
}

// The parts of the duration put back onto the start with the C library's
// calendar (timegm) give the stop, with every part in its range and the
// months as many as fit; over random stamps of the years 2000 to 2099.
TEST(Messzeit, PartsAddUpToTheStop) {
  const auto moment = [](int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d, tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = s;
    return static_cast<int64_t>(timegm(&tm));
  };
  const auto daysIn = [&](int y, int mo) {
    return static_cast<int>((moment(y + mo / 12, mo % 12 + 1, 1, 0, 0, 0) - moment(y, mo, 1, 0, 0, 0)) / 86400);
  };
  struct Stamp {
    int y, mo, d, h, mi, s;
  };
  // The start moved on by whole months, the day kept where the month has it.
  const auto monthsLater = [&](const Stamp& a, int months) {
    const int y = a.y + (a.mo - 1 + months) / 12, mo = (a.mo - 1 + months) % 12 + 1;
    return moment(y, mo, std::min(a.d, daysIn(y, mo)), a.h, a.mi, a.s);
  };
  const auto text = [](const Stamp& a) {
    char date[48], time[48];
    std::snprintf(date, sizeof date, "%02d.%02d.%02d", a.d, a.mo, a.y - 2000);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", a.h, a.mi, a.s);
    return std::pair<std::string, std::string>{date, time};
  };
  uint64_t seed = 11;
  const auto next = [&seed](int n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((seed >> 33) % static_cast<uint64_t>(n));
  };
  for (int k = 0; k < 3000; ++k) {
    Stamp a{2000 + next(100), 1 + next(12), 1, next(24), next(60), next(60)};
    a.d = 1 + next(daysIn(a.y, a.mo));
    // Mostly near each other: over days, month ends and year ends.
    Stamp b = k % 3 == 0 ? Stamp{2000 + next(100), 1 + next(12), 1, next(24), next(60), next(60)} : a;
    if (k % 3 != 0) {
      const int64_t later = moment(a.y, a.mo, a.d, a.h, a.mi, a.s) + next(k % 3 == 1 ? 200000 : 90000000);
      std::tm tm{};
      const time_t t = static_cast<time_t>(later);
      gmtime_r(&t, &tm);
      if (tm.tm_year + 1900 > 2099) continue;
      b = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    } else {
      b.d = 1 + next(daysIn(b.y, b.mo));
    }
    const auto [d0, t0] = text(a);
    const auto [d1, t1] = text(b);
    SCOPED_TRACE(d0 + " " + t0 + " - " + d1 + " " + t1);
    const std::string got = evaluation::DurationText(d0, t0, d1, t1, evaluation::DateOrder::DayFirst);
    const int64_t start = moment(a.y, a.mo, a.d, a.h, a.mi, a.s), stop = moment(b.y, b.mo, b.d, b.h, b.mi, b.s);
    if (stop < start) {
      EXPECT_EQ(got, "");
      continue;
    }
    int j = -1, mo = -1, d = -1, h = -1, mi = -1, s = -1;
    ASSERT_EQ(std::sscanf(got.c_str(), "%d J.  %d Mon.  %d T.  %d St. %d Min. %d Sec. ", &j, &mo, &d, &h, &mi, &s), 6)
        << got;
    EXPECT_TRUE(j >= 0 && mo >= 0 && mo < 12 && d >= 0 && h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 && s < 60)
        << got;
    const int months = j * 12 + mo;
    EXPECT_EQ(monthsLater(a, months) + d * 86400 + h * 3600 + mi * 60 + s, stop) << got;
    EXPECT_GT(monthsLater(a, months + 1), stop) << got;  // no further whole month
  }
}

// A date without dashes, even an empty one, counts as day first.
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
  // Each stamp is the eight characters after its marker. The fields for missing markers fit a
  // position of 0 to which the marker's length is still added: 6 for "Start:", 1 for "(", 5 for
  // "Stop:" and 1 for ")". An empty unit gives µT.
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
  // The first series counts only if it is not empty and shorter than the setting: 7 lowers 20,
  // while 0, -1 and 300 leave it.
  for (const Case& c : std::vector<Case>{{20, 7, 7}, {20, 0, 20}, {20, 20, 20}, {20, 300, 20}, {20, -1, 20}, {20, 1, 1}}) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(evaluation::LoweredPageLength(c.def, c.first), c.want);
  }
  EXPECT_EQ(evaluation::PageLengthRow(7, 500), 6);
  EXPECT_EQ(evaluation::PageLengthRow(500, 500), 499);
  EXPECT_EQ(evaluation::PageLengthRow(600, 500), 499);  // no row beyond 500: the last one
  // A length below the first row still selects row 0. Only a popup without rows gives -1, as there
  // is nothing to select.
  EXPECT_EQ(evaluation::PageLengthRow(0, 500), 0);
  EXPECT_EQ(evaluation::PageLengthRow(7, 0), -1);
}

TEST(Load, DumpMarker) {
  struct Case {
    const char* line;
    bool dump;
  };
  // The marker may stand anywhere in the line, but only in upper case and unbroken.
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
