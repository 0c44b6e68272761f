#include "evaluation/SeriesStatistics.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/runtime/text.h"

namespace evaluation {

namespace {

// The statistics run over pairs of neighbours: a candidate for minimum and
// maximum, a[i], and its successor a[i + 1], whose distance is the step.
// Each block of pairs is first bounded without positions, four pairs at a
// time and without branches; only a bound that beats the running result is
// then looked up in the block, which is still in the cache. NaNs take part in
// nothing, as in the comparisons of Add.
//
// The helpers below are inlined into Add, so they are compiled for each
// processor Add is compiled for.
struct BlockBounds {
  float lo, hi, step;
};

// Pairs per block: 4 KB of values stay in the first-level cache for the
// look-up.
constexpr size_t kBlock = 1024;

#if defined(__SSE2__)
// The distance of four neighbours; NaN where either is NaN.
[[gnu::always_inline]] inline __m128 Steps(const float* a) {
  return _mm_and_ps(_mm_sub_ps(_mm_loadu_ps(a + 1), _mm_loadu_ps(a)), _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
}
[[gnu::always_inline]] inline float Lowest(__m128 v) {
  v = _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
  return _mm_cvtss_f32(_mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1))));
}
[[gnu::always_inline]] inline float Highest(__m128 v) {
  v = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
  return _mm_cvtss_f32(_mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1))));
}
#endif

// The bounds of the m pairs of a[0 .. m]. MINPS and MAXPS answer their
// second operand when the first is NaN, so a NaN never reaches the bounds,
// which start as infinities and 0.
[[gnu::always_inline]] inline BlockBounds Bounds(const float* a, size_t m) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  BlockBounds b{kInf, -kInf, 0.0f};
  size_t i = 0;
#if defined(__SSE2__)
  // Two sets of bounds, so neighbouring values don't wait on each other.
  __m128 lo0 = _mm_set1_ps(kInf), lo1 = lo0, hi0 = _mm_set1_ps(-kInf), hi1 = hi0;
  __m128 st0 = _mm_setzero_ps(), st1 = st0;
  for (; i + 8 <= m; i += 8) {
    const __m128 x0 = _mm_loadu_ps(a + i), x1 = _mm_loadu_ps(a + i + 4);
    lo0 = _mm_min_ps(x0, lo0);
    lo1 = _mm_min_ps(x1, lo1);
    hi0 = _mm_max_ps(x0, hi0);
    hi1 = _mm_max_ps(x1, hi1);
    st0 = _mm_max_ps(Steps(a + i), st0);
    st1 = _mm_max_ps(Steps(a + i + 4), st1);
  }
  b = {Lowest(_mm_min_ps(lo0, lo1)), Highest(_mm_max_ps(hi0, hi1)), Highest(_mm_max_ps(st0, st1))};
#endif
  for (; i < m; ++i) {
    const float x = a[i], d = std::fabs(a[i + 1] - x);
    if (x < b.lo) b.lo = x;
    if (x > b.hi) b.hi = x;
    if (d > b.step) b.step = d;
  }
  return b;
}

// The first of a[0 .. m - 1] that equals t or, for steps, the first pair of
// a[0 .. m] whose step equals t; there is one.
template <bool kSteps>
[[gnu::always_inline]] inline size_t FirstOf(const float* a, size_t m, float t) {
  size_t i = 0;
#if defined(__SSE2__)
  // Eight a turn; the one found is then sought among them.
  const __m128 target = _mm_set1_ps(t);
  for (; i + 8 <= m; i += 8) {
    const __m128 v = kSteps ? Steps(a + i) : _mm_loadu_ps(a + i);
    const __m128 u = kSteps ? Steps(a + i + 4) : _mm_loadu_ps(a + i + 4);
    if (_mm_movemask_ps(_mm_or_ps(_mm_cmpeq_ps(v, target), _mm_cmpeq_ps(u, target))) != 0) break;
  }
#endif
  if constexpr (kSteps)
    while (!(std::fabs(a[i + 1] - a[i]) == t)) ++i;
  else
    while (!(a[i] == t)) ++i;
  return i;
}

// x at pos as a candidate for minimum and maximum.
[[gnu::always_inline]] inline void TakeExtremes(SeriesStats& s, float x, int32_t pos) {
  if (s.Max < x) {
    s.Max = x;
    s.MaxPos = pos;
  }
  if (x < s.Min) {
    s.Min = x;
    s.MinPos = pos;
  }
}

}  // namespace

// Add is compiled twice where the processor may have AVX, plainly and in
// AVX's encoding, and the program takes the one its processor runs. Qt's own
// vector code may return with the upper halves of the AVX registers in use;
// until they are cleared, every plain SSE instruction on a recent Intel core
// waits on them, several times slower, while the same four lanes in AVX's
// encoding do not. (Eight lanes of AVX would be faster still on a warm core,
// but a core that has not run them for a while starts them slowly, and a
// load runs them only briefly.)
#if defined(__x86_64__) && !defined(__AVX__) && (defined(__GNUC__) || defined(__clang__))
#define VEK_EACH_PROCESSOR [[gnu::target_clones("avx", "default")]]
#else
#define VEK_EACH_PROCESSOR
#endif

VEK_EACH_PROCESSOR void SeriesStatsCalculator::Add(const float* values, size_t n) {
  if (n == 0) return;
  SeriesStats s = stat_;
  float prev = prev_;  // the last value seen before
  int32_t c = count_ - 1;  // the position of prev
  if (count_ == 0) {
    prev = values[0];
    ++values;
    --n;
    c = 0;
  }
  // prev counts once its successor is seen.
  if (n == 0) {
    prev_ = prev;
    count_ = c + 1;
    return;
  }
  // The candidates are prev and all values but the last; minimum and maximum
  // start from the first of them that is a number. Those before it are NaN
  // and change nothing below.
  if (!extremes_) {
    float first = prev;
    int32_t at = c;
    for (size_t i = 0; std::isnan(first) && i + 1 < n; ++i) {
      first = values[i];
      at = c + 1 + static_cast<int32_t>(i);
    }
    if (!std::isnan(first)) {
      s.Min = s.Max = first;
      s.MinPos = s.MaxPos = at;
      extremes_ = true;
    }
  }
  const auto take = [&s](float x, float y, int32_t pos) {
    TakeExtremes(s, x, pos);
    const float step = std::fabs(x - y);  // the same as the larger minus the smaller
    if (s.Gradient < step) {
      s.Gradient = step;
      s.GradientPos = pos + 1;
    }
  };
  take(prev, values[0], c);
  // Then the pairs of values[0 .. n - 1]; the candidate values[i] stands at
  // position c + 1 + i.
  const size_t pairs = n - 1;
  for (size_t at = 0; at < pairs; at += kBlock) {
    const size_t m = std::min(kBlock, pairs - at);
    const float* a = values + at;
    const int32_t base = c + 1 + static_cast<int32_t>(at);
    const BlockBounds b = Bounds(a, m);
    // The running result changes in a block only when a bound beats it, and
    // then it ends at the first value of the block that equals the bound.
    if (b.hi > s.Max) {
      const size_t i = FirstOf<false>(a, m, b.hi);
      s.Max = a[i];
      s.MaxPos = base + static_cast<int32_t>(i);
    }
    if (b.lo < s.Min) {
      const size_t i = FirstOf<false>(a, m, b.lo);
      s.Min = a[i];  // of equal zeros the first, with its sign
      s.MinPos = base + static_cast<int32_t>(i);
    }
    if (b.step > s.Gradient) {
      s.Gradient = b.step;
      s.GradientPos = base + static_cast<int32_t>(FirstOf<true>(a, m, b.step)) + 1;
    }
  }
  stat_ = s;
  prev_ = values[n - 1];
  count_ = c + 1 + static_cast<int32_t>(n);
}

#undef VEK_EACH_PROCESSOR

SeriesStats SeriesStatsCalculator::Result() const {
  SeriesStats s = stat_;
  if (count_ == 0 || std::isnan(prev_)) return s;
  // The last value seen is a candidate as well.
  const int32_t at = count_ - 1;
  if (!extremes_) {
    s.Min = s.Max = prev_;
    s.MinPos = s.MaxPos = at;
    return s;
  }
  TakeExtremes(s, prev_, at);
  return s;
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

using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using std::chrono::sys_seconds;

// Characters first and first + 1 of s as a two-digit number, or -1.
int32_t TwoDigits(std::string_view s, int32_t first) {
  const std::string part = fw::Mid(s, first, 2);
  if (part.size() != 2 || !std::isdigit(static_cast<unsigned char>(part[0])) ||
      !std::isdigit(static_cast<unsigned char>(part[1])))
    return -1;
  return (part[0] - '0') * 10 + (part[1] - '0');
}

// Three two-digit numbers apart by one character that is no digit: "xx?xx?yy".
std::optional<std::array<int32_t, 3>> ThreeParts(std::string_view s) {
  for (int32_t at : {3, 6}) {
    const std::string mark = fw::Mid(s, at, 1);
    if (mark.empty() || std::isdigit(static_cast<unsigned char>(mark[0]))) return std::nullopt;
  }
  const std::array<int32_t, 3> parts{TwoDigits(s, 1), TwoDigits(s, 4), TwoDigits(s, 7)};
  if (parts[0] < 0 || parts[1] < 0 || parts[2] < 0) return std::nullopt;
  return parts;
}

// The moment a stamp names, on the stamps' own clock (years 00 .. 99 are
// 2000 .. 2099), or nothing when it names no day of the calendar or no time
// of a day.
std::optional<sys_seconds> MomentOf(std::string_view date, std::string_view time, DateOrder order) {
  const auto d = ThreeParts(date), t = ThreeParts(time);
  if (!d || !t) return std::nullopt;
  const bool monthFirst = order == DateOrder::MonthFirst;
  const std::chrono::year_month_day day{std::chrono::year{2000 + (*d)[2]},
                                        std::chrono::month{static_cast<unsigned>(monthFirst ? (*d)[0] : (*d)[1])},
                                        std::chrono::day{static_cast<unsigned>(monthFirst ? (*d)[1] : (*d)[0])}};
  if (!day.ok() || (*t)[0] > 23 || (*t)[1] > 59 || (*t)[2] > 59) return std::nullopt;
  return std::chrono::sys_days{day} + hours{(*t)[0]} + minutes{(*t)[1]} + seconds{(*t)[2]};
}

// The moment k whole months after `from`; a day the month lacks becomes its
// last day (31 January and one month: the last of February).
sys_seconds MonthsLater(sys_seconds from, int32_t k) {
  const std::chrono::sys_days day = std::chrono::floor<days>(from);
  std::chrono::year_month_day later = std::chrono::year_month_day{day} + std::chrono::months{k};
  if (!later.ok()) later = later.year() / later.month() / std::chrono::last;
  return std::chrono::sys_days{later} + (from - day);
}

}  // namespace

std::string DurationText(std::string_view startDate, std::string_view startTime, std::string_view stopDate,
                         std::string_view stopTime, DateOrder form) {
  const auto start = MomentOf(startDate, startTime, form), stop = MomentOf(stopDate, stopTime, form);
  if (!start || !stop || *stop < *start) return "";
  // The whole months that passed, then what remains of the last one.
  const std::chrono::year_month_day a{std::chrono::floor<days>(*start)}, b{std::chrono::floor<days>(*stop)};
  int32_t months = (static_cast<int32_t>(b.year()) - static_cast<int32_t>(a.year())) * 12 +
                   (static_cast<int32_t>(static_cast<unsigned>(b.month())) -
                    static_cast<int32_t>(static_cast<unsigned>(a.month())));
  while (months > 0 && MonthsLater(*start, months) > *stop) --months;
  seconds rest = *stop - MonthsLater(*start, months);
  const auto take = [&rest](seconds unit) {
    const auto whole = static_cast<int32_t>(rest / unit);
    rest -= whole * unit;
    return whole;
  };
  const int32_t dayCount = take(days{1}), hourCount = take(hours{1}), minuteCount = take(minutes{1});
  const auto secondCount = static_cast<int32_t>(rest.count());
  return fw::Str(months / 12) + " J.  " + fw::Str(months % 12) + " Mon.  " + fw::Str(dayCount) + " T.  " +
         fw::Str(hourCount) + " St. " + fw::Str(minuteCount) + " Min. " + fw::Str(secondCount) + " Sec. ";
}

}  // namespace evaluation
