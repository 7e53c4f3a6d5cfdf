// The connection-lock operation of `get_home_summary`: one hold of the library connection's lock
// (database::with_connection) in which today's study day is computed and then, when that
// succeeds, the summary is built from it; a failure of the first ends the operation with that
// failure and the summary is not built. One "database_operation_completed" event after the lock
// is released; a poisoned lock answers "database_lock_poisoned" and runs nothing.
//
// The closures are practice scheduling's `current_study_day(connection)` and the home summary
// builder's `build_home_summary(connection, study_day)`; the caller passes them. Any thread.
#pragma once

#include <type_traits>
#include <utility>

#include "database/database.h"

namespace tamrel {

template <class CurrentStudyDay, class BuildHomeSummary>
auto locked_get_home_summary(const database::Database& database, CurrentStudyDay&& current_study_day,
                             BuildHomeSummary&& build_home_summary) {
  using StudyDay = typename std::invoke_result_t<CurrentStudyDay&, sqlite::Connection&>::value_type;
  using Summary = std::invoke_result_t<BuildHomeSummary&, sqlite::Connection&, const StudyDay&>;
  return database::with_connection(database, [&](sqlite::Connection& connection) -> Summary {
    auto study_day = current_study_day(connection);
    if (!study_day) return std::unexpected(std::move(study_day.error()));
    return build_home_summary(connection, std::as_const(*study_day));
  });
}

}  // namespace tamrel
