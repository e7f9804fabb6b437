// The system clock and the manual clock.
#include "doorkit/base/clock.h"

#include <ctime>

namespace vendaric {

Millis SystemClock::Now() {
  return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch());
}

namespace {
LocalDateTime FromTm(const std::tm& t) {
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}
}  // namespace

LocalDateTime SystemClock::LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return FromTm(t);
}

LocalDateTime ManualClock::LocalNow() {
  std::tm t{};
  t.tm_year = start_.year - 1900;
  t.tm_mon = start_.month - 1;
  t.tm_mday = start_.day;
  t.tm_hour = start_.hour;
  t.tm_min = start_.minute;
  t.tm_sec = start_.second + static_cast<int>(now_.count() / 1000);
  t.tm_isdst = 0;
  timegm(&t);  // normalises the seconds into minutes, hours and days
  return FromTm(t);
}

}  // namespace vendaric
