#include "scheduler/study_day.h"

#include "platform/wall_clock.h"
#include "settings/app_settings_store.h"
#include "settings/settings_errors.h"

namespace tamrel::scheduler {

Result<StudyDay> current_study_day(sqlite::Connection& connection) {
  StudyDay day;
  auto hour = read_app_setting(connection, "newDayStartHour", day.new_day_start_hour);
  if (!hour) return std::unexpected(std::move(hour.error()));
  if (*hour < 0 || *hour > 23) return std::unexpected(settings_errors::invalid_new_day_start_hour());
  day.new_day_start_hour = *hour;
  auto now = platform::current_unix_ms();
  if (!now) return std::unexpected(std::move(now.error()));
  day.now_ms = *now;
  return day;
}

}  // namespace tamrel::scheduler
