#include "evaluation/SeriesStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/runtime/text.h"

namespace evaluation {

namespace {

// Four lanes of floats (SSE on x86-64), for the block test below.
using Lanes = float __attribute__((vector_size(16)));

Lanes LoadLanes(const float* p) {
  Lanes l;
  std::memcpy(&l, p, sizeof l);
  return l;
}

float Largest(Lanes l) { return std::max({l[0], l[1], l[2], l[3]}); }

// Over one block: the largest and smallest of the values that may become a
// maximum or minimum (prev and all of the block but its last value) and the
// largest step. NaNs take part in nothing, as in the comparisons of Add.
struct BlockBounds {
  float hi, lo, step;
};

BlockBounds Bounds(float prev, const float* v, size_t n) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  Lanes hi = {-kInf, -kInf, -kInf, -kInf}, lo = {kInf, kInf, kInf, kInf}, step = {0, 0, 0, 0};
  size_t i = 1;
  for (; i + 4 <= n; i += 4) {
    const Lanes later = LoadLanes(v + i), earlier = LoadLanes(v + i - 1);
    hi = earlier > hi ? earlier : hi;
    lo = earlier < lo ? earlier : lo;
    Lanes d = later - earlier;
    d = d < 0 ? -d : d;
    step = d > step ? d : step;
  }
  BlockBounds b{Largest(hi), -Largest(-lo), Largest(step)};
  const auto take = [&b](float earlier, float later) {
    if (earlier > b.hi) b.hi = earlier;
    if (earlier < b.lo) b.lo = earlier;
    const float d = std::fabs(later - earlier);
    if (d > b.step) b.step = d;
  };
  take(prev, v[0]);
  for (; i < n; ++i) take(v[i - 1], v[i]);
  return b;
}

constexpr size_t kBlock = 1024;

}  // namespace

void SeriesStatsCalculator::Add(const float* values, size_t n) {
  if (n == 0) return;
  float mn = stat_.Min, mx = stat_.Max, grad = stat_.Gradient, prev = prev_;
  int32_t mnPos = stat_.MinPos, mxPos = stat_.MaxPos, gradPos = stat_.GradientPos;
  int32_t c = count_ - 1;  // the position of prev
  if (count_ == 0) {
    prev = values[0];
    ++values;
    --n;
    c = 0;
  }
  bool extremes = extremes_;
  // The value-by-value comparisons run only on blocks that hold a new
  // extreme or step, or the value minimum and maximum start from; after the
  // first values most blocks hold none, and the test of a block runs four
  // values at a time without branches.
  while (n > 0) {
    const size_t take = std::min(n, kBlock);
    const BlockBounds b = Bounds(prev, values, take);
    if (!extremes || b.hi > mx || b.lo < mn || b.step > grad) {
      for (size_t i = 0; i < take; ++i, ++c) {
        const float v = values[i];
        if (!extremes && !std::isnan(prev)) {
          mn = mx = prev;
          mnPos = mxPos = c;
          extremes = true;
        }
        if (mx < prev) {
          mx = prev;
          mxPos = c;
        }
        if (prev < mn) {
          mn = prev;
          mnPos = c;
        }
        const float step = std::fabs(prev - v);  // the same as the larger minus the smaller
        if (grad < step) {
          grad = step;
          gradPos = c + 1;
        }
        prev = v;
      }
    } else {
      prev = values[take - 1];
      c += static_cast<int32_t>(take);
    }
    values += take;
    n -= take;
  }
  stat_ = {mn, mx, grad, mnPos, mxPos, gradPos};
  prev_ = prev;
  count_ = c + 1;
  extremes_ = extremes;
}

SeriesStats ComputeSeriesStats(const float* values, int32_t n) {
  SeriesStatsCalculator r;
  if (n > 0) r.Add(values, static_cast<size_t>(n));
  return r.Result();
}

std::string MinMaxText(const SeriesStats& s) {
  return fw::Str(s.Min) + "(" + fw::Str(s.MinPos) + ")" + "/" + fw::Str(s.Max) + "(" + fw::Str(s.MaxPos) + ")";
}

std::string GradientText(const SeriesStats& s) { return fw::Str(s.Gradient) + "(" + fw::Str(s.GradientPos) + ")"; }

DateOrder DateOrderOf(std::string_view date) {
  return fw::Mid(date, 3, 1) == "-" ? DateOrder::MonthFirst : DateOrder::DayFirst;
}

namespace {

struct StampParts {
  std::string a, b, c;  // characters 1-2, 4-5, 7-8
};

StampParts SplitStamp(std::string_view s) { return {fw::Mid(s, 1, 2), fw::Mid(s, 4, 2), fw::Mid(s, 7, 2)}; }

bool Blank(const std::string& s) { return fw::Trim(s).empty(); }

int32_t Diff(const std::string& stop, const std::string& start) { return fw::CInt(fw::Val(stop) - fw::Val(start)); }

}  // namespace

std::string DurationText(std::string_view startDate, std::string_view startTime, std::string_view stopDate,
                         std::string_view stopTime, DateOrder form) {
  const StampParts d0 = SplitStamp(startDate), d1 = SplitStamp(stopDate);
  const StampParts t0 = SplitStamp(startTime), t1 = SplitStamp(stopTime);
  if (Blank(d0.a) || Blank(d0.b) || Blank(d0.c) || Blank(d1.a) || Blank(d1.b) || Blank(d1.c)) return "";
  if (Blank(t0.a) || Blank(t0.b) || Blank(t0.c) || Blank(t1.a) || Blank(t1.b) || Blank(t1.c)) return "";
  if (fw::Val(d1.c) < fw::Val(d0.c)) return "";

  const bool monthFirst = form == DateOrder::MonthFirst;
  const std::string& day0 = monthFirst ? d0.b : d0.a;
  const std::string& day1 = monthFirst ? d1.b : d1.a;
  const std::string& month0 = monthFirst ? d0.a : d0.b;
  const std::string& month1 = monthFirst ? d1.a : d1.b;

  int32_t years = Diff(d1.c, d0.c);
  int32_t months = Diff(month1, month0);
  if (months < 0) {
    months += 12;
    years -= 1;
  }
  int32_t days = Diff(day1, day0);
  if (days < 0) {
    days += 30;
    months -= 1;
  }
  int32_t hours = Diff(t1.a, t0.a);
  int32_t minutes = Diff(t1.b, t0.b);
  int32_t seconds = Diff(t1.c, t0.c);
  if (seconds < 0) {
    seconds += 60;
    minutes -= 1;
  }
  if (minutes < 0) {
    minutes += 60;
    hours -= 1;
  }
  if (hours < 0) {
    hours += 24;
    days -= 1;
  }
  return fw::Str(years) + " J.  " + fw::Str(months) + " Mon.  " + fw::Str(days) + " T.  " + fw::Str(hours) + " St. " + fw::Str(minutes) +
         " Min. " + fw::Str(seconds) + " Sec. ";
}

}  // namespace evaluation
