// The study day the learner is in at the moment of the read. A study day starts at the learner's
// `newDayStartHour` (0 to 23) instead of at midnight. So far the record carries the instant of
// the read and the checked start hour; the calendar date and the day's start and end instants
// are computed by the practice calendar behind this same function. Runs on the thread that holds
// the library connection, inside the database wrapper.
#pragma once

#include <cstdint>

#include "base/command_error.h"
#include "database/sqlite/connection.h"

namespace tamrel::scheduler {

struct StudyDay {
  std::int64_t now_ms = 0;              // the clock reading of this call, Unix milliseconds
  std::int64_t new_day_start_hour = 4;  // 0 to 23
};

// Reads the `newDayStartHour` setting ("invalid_new_day_start_hour" outside 0 to 23), then the
// platform clock once ("invalid_system_clock" with the clock's text).
Result<StudyDay> current_study_day(sqlite::Connection& connection);

}  // namespace tamrel::scheduler
