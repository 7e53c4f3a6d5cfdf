// The diagnostic events of the library database core, written through the application's one
// diagnostic log. Never fail and never wait for the disk; any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace tamrel::database::diagnostics {

// Debug, target "database.connection", event "database_operation_completed", message "A local
// database operation completed.", fields `connectionWaitMicros`, `executionMicros`, `failed`.
void operation_completed(std::uint64_t connection_wait_micros, std::uint64_t execution_micros,
                         bool failed);
// Whether the diagnostic filter would write that event now.
bool operation_completed_enabled();

// Error, target "database.operation", event `event_code`, message "A local SQLite operation
// failed.", fields `context`, `sqliteError`.
void sqlite_operation_failed(std::string_view event_code, std::string_view context,
                             std::string_view sqlite_error);

}  // namespace tamrel::database::diagnostics
