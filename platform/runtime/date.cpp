// Local date and time from a replaceable clock.
#include "platform/runtime/date.h"

#include <cstdio>
#include <ctime>

namespace fw {

namespace {

ClockFunction& CurrentClock() {
  // Built on first use, so a SetClock call during another file's static initialization still finds
  // it ready. It starts empty, and Date::Now takes an empty function as the system clock.
  static ClockFunction clock;
  return clock;
}

Date SystemNow() {
  const std::time_t t = std::time(nullptr);
  std::tm lt{};
  localtime_r(&t, &lt);
  return DateFromTm(lt);
}

}  // namespace

Date DateFromTm(const std::tm& tm) {
  Date d;
  // std::tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 becomes Year 2024,
  // Month 1.
  d.Year = tm.tm_year + 1900;
  d.Month = tm.tm_mon + 1;
  d.Day = tm.tm_mday;
  d.Hour = tm.tm_hour;
  d.Minute = tm.tm_min;
  d.Second = tm.tm_sec;
  return d;
}

Date Date::Now() {
  const ClockFunction& clock = CurrentClock();
  return clock ? clock() : SystemNow();
}

std::string Date::LogText() const {
  char buf[96];
  const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(Year),
                              static_cast<int>(Month), static_cast<int>(Day), static_cast<int>(Hour),
                              static_cast<int>(Minute), static_cast<int>(Second));
  // Six int32 fields of at most 11 characters and five separators make 71, so the text fits
  // whatever the fields hold.
  return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

void SetClock(ClockFunction clock) { CurrentClock() = std::move(clock); }

int64_t MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace fw
