#pragma once
// The statistics of one measurement series and the duration text of a
// measurement, apart from the window.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace evaluation {

// Smallest and largest value and largest step between neighbours, each with
// its position (value index within the series, from 0).
struct SeriesStats {
  float Min = 1.0E10f;
  float Max = 0.0f;
  float Gradient = 0.0f;
  int32_t MinPos = 0;
  int32_t MaxPos = 0;
  int32_t GradientPos = 0;
  bool operator==(const SeriesStats&) const = default;
};

// Takes the values of one series in file order. Minimum and maximum are
// taken over every value but the last (a value counts once its successor has
// been seen), starting from the first of them that is a number (not NaN), so
// a series below 0 shows its own largest value; without such a value (fewer
// than two values, or NaNs only) the start values stand. The steps are those
// of all neighbouring values. Comparisons are strict, so the first of equal
// extremes keeps its position, and a NaN takes part in none.
class SeriesStatsCalculator {
 public:
  void Add(float v) {
    if (count_ > 0) {
      const int32_t c = count_ - 1;  // the position of prev
      if (!extremes_ && !std::isnan(prev_)) {
        stat_.Min = stat_.Max = prev_;
        stat_.MinPos = stat_.MaxPos = c;
        extremes_ = true;
      }
      if (stat_.Max < prev_) {
        stat_.Max = prev_;
        stat_.MaxPos = c;
      }
      if (prev_ < stat_.Min) {
        stat_.Min = prev_;
        stat_.MinPos = c;
      }
      const float step = prev_ > v ? prev_ - v : v - prev_;
      if (stat_.Gradient < step) {
        stat_.Gradient = step;
        stat_.GradientPos = c + 1;
      }
    }
    prev_ = v;
    ++count_;
  }
  // The same as Add for each of n values in turn, with the state in
  // registers for the whole run.
  void Add(const float* values, size_t n);
  const SeriesStats& Result() const { return stat_; }

 private:
  SeriesStats stat_;
  float prev_ = 0.0f;
  int32_t count_ = 0;
  bool extremes_ = false;  // minimum and maximum have started from a number
};

SeriesStats ComputeSeriesStats(const float* values, int32_t n);

// The texts of the series fields: "min(pos)/max(pos)" and "step(pos)".
std::string MinMaxText(const SeriesStats& s);
std::string GradientText(const SeriesStats& s);

// Which order a stamp's date takes: the acquisition writes MM-DD-YY, a
// device dump keeps the device's own DD.MM.YY.
enum class DateOrder { DayFirst, MonthFirst };
// "-" at the third character is the acquisition's month-first form.
DateOrder DateOrderOf(std::string_view date);

// "J J.  M Mon.  T T.  St St. Mi Min. S Sec. " from the two stamps (dates of
// eight characters "xx?xx?yy", times "hh:mm:ss"); "" when a part is missing
// or the stop year lies before the start year. Each borrow is taken once, in
// the order seconds, minutes, hours after months and days, so months and
// days may end at -1.
std::string DurationText(std::string_view startDate, std::string_view startTime, std::string_view stopDate,
                         std::string_view stopTime, DateOrder form = DateOrder::DayFirst);

}  // namespace evaluation
