#pragma once
// The current local date and time, from a clock that tests can replace.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace fw {

struct Date {
  int32_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  // The local date and time now, from the current clock.
  static Date Now();
  // "YYYY-MM-DD HH:MM:SS", the form of log entries.
  std::string LogText() const;
};

// The fields of a broken-down time (from localtime_r, or gmtime_r for a
// virtual clock).
Date DateFromTm(const std::tm& tm);

// The clock Date::Now reads: a function answering local broken-down time.
// Tests install a fixed or virtual clock; nullptr restores the system clock.
using ClockFunction = std::function<Date()>;
void SetClock(ClockFunction clock);

// Milliseconds of a monotonic clock, for time slices and timer pacing.
int64_t MonotonicMs();

}  // namespace fw
