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
// taken over every value, the last included, starting from the first of them
// that is a number (not NaN), so a series below 0 shows its own largest
// value; without such a value (no values, or NaNs only) the start values
// stand. The steps are those of all neighbouring values. Comparisons are
// strict, so the first of equal extremes keeps its position, and a NaN takes
// part in none.
class SeriesStatsCalculator {
 public:
  // The values in runs of any length, as they come: runs give what value
  // after value gives.
  void Add(const float* values, size_t n);
  void Add(float v) { Add(&v, 1); }
  // The statistics of the values added so far.
  SeriesStats Result() const;

 private:
  // Of the values but the last one seen, which waits for its successor (the
  // step to it) in prev_.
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

// The time that passed from the start stamp to the stop stamp (dates of
// eight characters "xx?xx?yy" in the given order, years 00 .. 99 being 2000
// .. 2099, times "hh:mm:ss"), as "J J.  M Mon.  T T.  St St. Mi Min. S Sec. ":
// the whole calendar months that passed (a month from the 31st ends on the
// last day of a shorter month), as years and months, then the days, hours,
// minutes and seconds of the rest. "" when a stamp names no date or no time
// of a day, or the stop lies before the start.
std::string DurationText(std::string_view startDate, std::string_view startTime, std::string_view stopDate,
                         std::string_view stopTime, DateOrder form = DateOrder::DayFirst);

}  // namespace evaluation
