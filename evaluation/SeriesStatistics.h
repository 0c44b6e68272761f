#pragma once
// The statistics of one measurement series and the duration text of a
// measurement, apart from the window.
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
  // The values in runs of any length, as they come: runs give what value
  // after value gives.
  void Add(const float* values, size_t n);
  void Add(float v) { Add(&v, 1); }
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
