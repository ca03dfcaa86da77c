/*
 * Converts seconds since 1970 to calendar fields in two ways. The plain conversions go through the
 * C library and can fail, while the signal-safe one uses integer arithmetic alone and reports no
 * failure.
 */
#include "platform/Calendar.h"

namespace platform {

bool UtcFields(int64_t seconds, std::tm& fields) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  return ::gmtime_r(&time, &fields) != nullptr;
}

bool LocalFields(int64_t seconds, std::tm& fields) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  return ::localtime_r(&time, &fields) != nullptr;
}

int64_t LocalOffsetSeconds(int64_t seconds) {
  std::tm fields{};
  return LocalFields(seconds, fields) ? static_cast<int64_t>(fields.tm_gmtoff) : 0;
}

// Days since 1970 to the proleptic Gregorian date, counted in 400-year eras that start on 1 March,
// so that the leap day ends each era's year.
void SignalSafeUtcFields(int64_t seconds, std::tm& fields) {
  constexpr int64_t kSecondsPerDay = 86400;
  int64_t days = seconds / kSecondsPerDay;
  int64_t of_day = seconds % kSecondsPerDay;
  // Division rounds toward zero, so times before 1970 need a borrow: -1 becomes day -1, second
  // 86399.
  if (of_day < 0) {
    of_day += kSecondsPerDay;
    --days;
  }
  // Day 0 gives shifted 719468, era 4, day_of_era 135080, year_of_era 369 and day_of_year 306,
  // hence month_from_march 10: 1 January 1970.
  const int64_t shifted = days + 719468;  // days from 0000-03-01
  const int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const int64_t day_of_era = shifted - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Months from March run in five-month groups of 153 days, which turns the month lengths into one
  // formula.
  const int64_t month_from_march = (5 * day_of_year + 2) / 153;
  const int64_t month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
  fields = std::tm{};
  // January and February close the March-based year, so they belong to the next calendar year.
  fields.tm_year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0) - 1900);
  fields.tm_mon = static_cast<int>(month - 1);
  fields.tm_mday = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  fields.tm_hour = static_cast<int>(of_day / 3600);
  fields.tm_min = static_cast<int>(of_day / 60 % 60);
  fields.tm_sec = static_cast<int>(of_day % 60);
}

}  // namespace platform
