#include "document_canonical/schedule_time.h"

#include <limits>

#include "document_canonical/canonical_errors.h"

namespace tamrel::document_canonical {
namespace {

constexpr std::int64_t ms_per_second = 1000;
constexpr std::int64_t seconds_per_day = 86'400;
constexpr std::int64_t ms_per_day = ms_per_second * seconds_per_day;
constexpr std::int64_t days_from_year_1_to_epoch = 719'163;

std::int64_t floor_divide(std::int64_t value, std::int64_t divisor, std::int64_t& remainder) {
  std::int64_t quotient = value / divisor;
  remainder = value % divisor;
  if (remainder < 0) {
    --quotient;
    remainder += divisor;
  }
  return quotient;
}

// Days since 1970-01-01 to a proleptic Gregorian date (the era algorithm of H. Hinnant's
// "chrono-Compatible Low-Level Date Algorithms"); exact for the whole supported range.
CivilDate civil_from_days(std::int64_t days) {
  days += 719'468;
  const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
  const std::int64_t day_of_era = days - era * 146'097;
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_index = (5 * day_of_year + 2) / 153;
  const std::int64_t day = day_of_year - (153 * month_index + 2) / 5 + 1;
  const std::int64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return CivilDate{static_cast<std::int32_t>(year), static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
}

std::int64_t days_from_civil(const CivilDate& date) {
  const std::int64_t year = std::int64_t{date.year} - (date.month <= 2 ? 1 : 0);
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t month = date.month;
  const std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + date.day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146'097 + day_of_era - 719'468;
}

}  // namespace

Result<UtcDateTime> stored_schedule_time(std::int64_t unix_ms, std::string_view name) {
  std::int64_t millisecond = 0;
  const std::int64_t seconds = floor_divide(unix_ms, ms_per_second, millisecond);
  std::int64_t second_of_day = 0;
  const std::int64_t days = floor_divide(seconds, seconds_per_day, second_of_day);
  // |days| is below 2^47 here, so adding the offset cannot overflow.
  const std::int64_t day_number = days + days_from_year_1_to_epoch;
  if (day_number < std::numeric_limits<std::int32_t>::min() || day_number > std::numeric_limits<std::int32_t>::max()) {
    return std::unexpected(invalid_schedule_time(name));
  }
  const CivilDate date = civil_from_days(days);
  if (date.year < min_schedule_year || date.year > max_schedule_year) {
    return std::unexpected(invalid_schedule_time(name));
  }
  return UtcDateTime{date, static_cast<std::uint32_t>(second_of_day),
                     static_cast<std::uint32_t>(millisecond * 1'000'000)};
}

std::int64_t schedule_time_to_unix_ms(const UtcDateTime& time) {
  return days_from_civil(time.date) * ms_per_day + std::int64_t{time.second_of_day} * ms_per_second +
         std::int64_t{time.nanosecond} / 1'000'000;
}

std::int64_t saturating_interval_ms(std::int64_t due_at, std::int64_t now_ms) {
  std::int64_t interval = 0;
  if (__builtin_sub_overflow(due_at, now_ms, &interval)) {
    return due_at < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  return interval;
}

}  // namespace tamrel::document_canonical
