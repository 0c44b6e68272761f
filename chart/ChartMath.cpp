/*
 * Turns page lengths, control positions and page values into the indices, pixel positions and
 * label texts that the chart draws; nothing here keeps state between calls. Acquisition pages are
 * counted back from the newest value, evaluation pages forward from the first. On the evaluation
 * side LastPageStart bounds EvalPageStart, NearestPosition inverts that by calling it, and
 * EvaluationPage then sizes the page. The y path runs ScaleBound, YScalar, TraceY, each fed by the
 * one before. Sums that could leave 32 bits are mostly widened first.
 */
#include "chart/ChartMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/runtime/text.h"

namespace chart {

int32_t SafePageLength(int32_t pageLength) { return pageLength < 1 ? 1 : pageLength; }

// Works backwards: g is the number of values left out after the page, and the page ends just
// before them. With n = 1000, pageLength = 99 and pos = 500, the page holds 100 values, the
// stretch is 900 and g is 450, so the page is 450 .. 549.
AcqPage AcquisitionPage(int64_t n, int32_t pageLength, int32_t pos) {
  AcqPage page;
  const int64_t full = static_cast<int64_t>(SafePageLength(pageLength)) + 1;
  page.count = std::clamp<int64_t>(n, 0, full);
  if (page.count == 0) return page;  // first = last = 0, nothing to read
  // c: the share of the scrollable stretch that lies after the page.
  const double c = 1.0 - pos * 0.1 * 0.01;
  const int64_t stretch = n - page.count;
  // The clamp keeps first at 0 or above and last at n - 1 or below, also for a pos outside 0 ..
  // 1000.
  const int64_t g = std::clamp<int64_t>(fw::CInt(c * static_cast<double>(stretch)), 0, stretch);
  page.last = n - 1 - g;
  page.first = page.last - page.count + 1;
  return page;
}

AcqShownPage AcqFilePositions(const AcqPage& page, int64_t firstPosition) {
  if (page.count == 0) return {firstPosition, 0};
  return {firstPosition + page.first, firstPosition + page.last};
}

int32_t LastPageStart(int32_t longest, int32_t pageLength) {
  // A page holds pageLength + 1 values, hence the extra 1: longest 1000 and pageLength 99 give
  // 900, the page 900 .. 999.
  return static_cast<int32_t>(std::max<int64_t>(0, static_cast<int64_t>(longest) - 1 - SafePageLength(pageLength)));
}

int32_t EvalPageStart(int32_t longest, int32_t pageLength, PositionRange range, int32_t pos) {
  const int32_t last = LastPageStart(longest, pageLength);
  // Also keeps an empty or reversed range away from the division below.
  if (range.last <= range.first || pos <= range.first) return 0;
  if (pos >= range.last) return last;
  // On 1 .. 1000 with last = 900, position 500 gives 499 / 999 * 900 = 449.55, so the page starts
  // at 450.
  const double share = static_cast<double>(pos - range.first) / (static_cast<double>(range.last) - range.first);
  return std::clamp(fw::CInt(share * last), 0, last);
}

// Guesses by the inverse, then asks EvalPageStart itself about up to five positions round the
// guess, so the answer agrees with what the control will really show. For start 450 of 0 .. 900 on
// 1 .. 1000 the inverse is 500.5; positions 500 and 501 both start at 450 and lie equally near,
// and 500 is taken.
int32_t NearestPosition(int32_t start, int32_t longest, int32_t pageLength, PositionRange range) {
  const int32_t last = LastPageStart(longest, pageLength);
  if (range.last <= range.first || last <= 0) return range.first;
  // The inverse of the even spread, then the neighbours its rounding may
  // have passed over.
  const double share = std::clamp(static_cast<double>(start) / last, 0.0, 1.0);
  const int32_t guess = range.first + fw::CInt(share * (static_cast<double>(range.last) - range.first));
  // Of positions whose pages start alike, the one nearest the inverse.
  const double exact = range.first + share * (static_cast<double>(range.last) - range.first);
  int32_t best = range.first;
  std::pair<int64_t, double> bestDistance{INT64_MAX, 0.0};
  for (int32_t q = std::max(range.first, guess - 2); q <= std::min(range.last, guess + 2); ++q) {
    const std::pair<int64_t, double> d{
        std::llabs(static_cast<int64_t>(EvalPageStart(longest, pageLength, range, q)) - start), std::fabs(q - exact)};
    // Pairs compare by page start distance first and by distance to the inverse only on a tie; the
    // strict comparison keeps the lower position when both are equal.
    if (d < bestDistance) {
      best = q;
      bestDistance = d;
    }
  }
  return best;
}

EvalPage EvaluationPage(int32_t longest, int32_t pageLength, int32_t f) {
  EvalPage page;
  const int64_t a = SafePageLength(pageLength);
  const int64_t m = std::max(0, longest);
  page.f = std::max(0, f);
  int64_t count;
  // count is a last index, not a number of values. With a = 99 and 1000 values, f = 900 gives 99,
  // a full page; f = 950 gives 50, although the real values end at index 49, so the last index is
  // padding that RealValuesOnPage leaves out.
  if (page.f + a < m)
    count = a;
  else if (a < m)
    count = m - page.f;
  else
    count = m;
  // A start beyond the longest series would make the count negative.
  page.count = static_cast<int32_t>(std::max<int64_t>(count, 0));
  return page;
}

int32_t RealValuesOnPage(int64_t seriesValues, int32_t f, int32_t count) {
  const int64_t real = seriesValues - f;
  if (real <= 0 || count < 0) return 0;
  // One more than count, because index 0 holds a value too.
  return static_cast<int32_t>(std::min<int64_t>(real, static_cast<int64_t>(count) + 1));
}

// Adding 1 keeps the bound at 1 or more for any b from 0 up, so YScalar doesn't divide by zero;
// 7.3 gives 8.
int32_t ScaleBound(float b) { return fw::CInt(static_cast<double>(b) + 1); }

float YScalar(int32_t yPosMax, int32_t e) {
  const float half = static_cast<float>(yPosMax / 2.0);
  return static_cast<float>(half / static_cast<double>(e));
}

// Rows are counted in grid squares from the middle row, with small shifts for the text. With
// yPosMax 300 and s 15 the half labels stand at 150 - 75 + 7 = 82 and 150 + 75 - 7 = 218.
std::vector<Label> YLabels(int32_t e, int32_t yPosMax, int32_t s) {
  if (e <= 2) return {};
  const double m = fw::Ceil(yPosMax / 2.0);
  const double sq = s;
  const std::string half = fw::Str(e / 2.0);
  return {
      {half, s, fw::CInt(m - 5 * sq + 7)},
      {fw::Str(e), s, fw::CInt(m - 9 * sq - sq / 2 + 15)},
      {"-" + half, s, fw::CInt(m + 5 * sq - 7)},
      {"-" + fw::Str(e), s, fw::CInt(m + 10 * sq - 15)},
  };
}

std::vector<Label> XLabels(const XLabelInput& in) {
  std::vector<Label> out;
  // An end of 0 marks a page without values, which gets no labels.
  if (in.end <= 0 || in.s < 1) return out;
  const int64_t span = in.evaluation ? static_cast<int64_t>(in.f) + in.end - in.start
                                     : static_cast<int64_t>(in.end) - in.start;
  const int64_t divisor = in.evaluation ? static_cast<int64_t>(in.squares) - 1 : in.squares;
  if (divisor < 1) return out;
  const double step = static_cast<double>(span) / static_cast<double>(divisor) * in.bauds;
  const double base = static_cast<double>(static_cast<int64_t>(in.start) * in.bauds);
  const int y = fw::CInt(fw::Ceil(in.yPosMax / 2.0) - in.s / 2.0 + 5);
  // Labels every fifth square. An acquisition page from 16 to 1016 over 50 squares has a step of
  // 20, so q = 0 reads 16 and q = 5 reads 116; with s = 15 they stand at x = 12 and 87.
  for (int64_t q = 0; q <= static_cast<int64_t>(in.squares) - 1; q += 5) {
    const double v = step * static_cast<double>(q) + base;
    const bool show = in.evaluation ? v > 1 : (v > 0 && v < 1.0E9);
    if (!show) continue;
    out.push_back({fw::Str(fw::Ceil(step * static_cast<double>(q)) + base),
                   fw::CInt(static_cast<double>(in.s) * static_cast<double>(q + 1) - 3), y});
  }
  return out;
}

PageStats ComputePageStats(const float* v, int32_t n, int32_t p0) {
  PageStats st;
  for (int32_t j = 0; j < n; ++j) {
    const float x = v[j];
    if (!st.any) {
      // Leading NaNs are passed over, so minimum and maximum never start from one; later ones fail
      // both comparisons below.
      if (!std::isnan(x)) {
        st.any = true;
        st.min = st.max = x;
        st.minPos = st.maxPos = p0 + j;
      }
    } else {
      // Strict comparisons, so of equal extremes the earliest position stays.
      if (x > st.max) {
        st.max = x;
        st.maxPos = p0 + j;
      }
      if (x < st.min) {
        st.min = x;
        st.minPos = p0 + j;
      }
    }
    // The first value has no nebighbour on this page to step from.
    if (j == 0) continue;
    const float d = std::fabs(v[j - 1] - x);
    // A NaN on either side makes d NaN, which fails this test. For values 1, 5, 4 with p0 = 100
    // the step is 4 and stepPos 102.
    if (d > st.step) {
      st.step = d;
      // the index of the later value of the pair, plus 1
      st.stepPos = static_cast<float>(static_cast<double>(j) + 1 + p0);
    }
  }
  return st;
}

std::string MinMaxText(const PageStats& st, int32_t unitFactor) {
  return fw::Str(static_cast<double>(st.min) * unitFactor) + "(" + fw::Str(st.minPos) + ")" + "/" +
         fw::Str(static_cast<double>(st.max) * unitFactor) + "(" + fw::Str(st.maxPos) + ")";
}

std::string GradientText(const PageStats& st) { return fw::Str(st.step) + "(" + fw::Str(st.stepPos) + ")"; }

int32_t TraceIndex(int32_t x, float ppv) { return fw::CInt(x / static_cast<double>(ppv)); }

// Rounds to whole numbers before scaling, so small fractions don't show. Value 100 with yScalar
// 1.5 and mid 150 becomes 90, then row 150 - 135 = 15.
int32_t TraceY(double value, float yScalar, double mid) {
  const int32_t iv = fw::CInt(value);
  const int32_t sv = fw::CInt(iv - iv * 0.1);
  return fw::CInt(sv * static_cast<double>(yScalar) * -1 + mid);
}

std::optional<fw::Color> SeriesColor(int32_t i) {
  static const fw::Color table[11] = {
      {0, 0, 0},     {250, 0, 0},     {0, 250, 0},     {0, 0, 250},     {250, 0, 250},  {0, 250, 250},
      {100, 100, 100}, {100, 200, 100}, {100, 100, 200}, {200, 100, 100}, {50, 150, 200},
  };
  if (i < 0 || i > 10) return std::nullopt;
  return table[i];
}

std::string ClockText(const fw::Date& d) {
  auto two = [](int32_t v) { return v < 10 ? "0" + fw::Str(v) : fw::Str(v); };
  return two(d.Hour) + ":" + two(d.Minute) + ":" + two(d.Second);
}

std::optional<int32_t> GoToValue(const std::string& text, const std::string& key, int32_t longest) {
  if (key != fw::Chr(13) || !fw::StartsWithNumber(text)) return std::nullopt;
  const int32_t p = fw::CInt(fw::Val(fw::Trim(text)));
  // Tested after rounding: with 1000 values "999.7" becomes 1000 and is refused.
  if (p < 0 || p >= longest) return std::nullopt;
  return p;
}

// The sign of saveScroll is the direction, its size the speed. From 2, a click on the right gives
// 3, while one on the left stops at 0; another on the left then starts at -1.
ScrollClick AutoScrollClick(float saveScroll, int32_t x, int32_t canvasWidth) {
  const double half = canvasWidth / 2.0;
  const bool right = x > half;
  const float dir = right ? 1.0f : -1.0f;
  if (saveScroll * dir > 0) return {saveScroll + dir, ScrollTimer::Keep};  // faster
  if (saveScroll == 0) return {dir, ScrollTimer::Start};
  return {0, ScrollTimer::Stop};
}

int32_t AutoScrollTarget(int32_t value, float saveScroll) {
  // Five positions per unit of speed: from 100 at speed -2 to 90.
  return fw::CInt(value + static_cast<double>(saveScroll) * 5);
}

bool AutoScrollEnds(int32_t value, int32_t posMin, int32_t posMax) { return value >= posMax || value <= posMin; }

}  // namespace chart
