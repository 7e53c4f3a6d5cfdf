#include "database/database_diagnostics.h"

#include "logging/diagnostic_event.h"
#include "logging/diagnostic_filter.h"

namespace tamrel::database::diagnostics {

bool operation_completed_enabled() {
  return diagnostic_filter_allows(DiagnosticLevel::debug, "tamrel.database.connection");
}

void operation_completed(std::uint64_t connection_wait_micros, std::uint64_t execution_micros,
                         bool failed) {
  json::Object fields;
  fields.reserve(3);
  fields.append_unchecked("connectionWaitMicros", json::Value::from_u64(connection_wait_micros));
  fields.append_unchecked("executionMicros", json::Value::from_u64(execution_micros));
  fields.append_unchecked("failed", failed);
  emit_diagnostic_event(DiagnosticLevel::debug, "database.connection",
                        "database_operation_completed", "A local database operation completed.",
                        json::Value(std::move(fields)));
}

void sqlite_operation_failed(std::string_view event_code, std::string_view context,
                             std::string_view sqlite_error) {
  json::Object fields;
  fields.reserve(2);
  fields.append_unchecked("context", context);
  fields.append_unchecked("sqliteError", sqlite_error);
  emit_diagnostic_event(DiagnosticLevel::error, "database.operation", event_code,
                        "A local SQLite operation failed.", json::Value(std::move(fields)));
}

}  // namespace tamrel::database::diagnostics
