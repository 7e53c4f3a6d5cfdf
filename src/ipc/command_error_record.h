// The error record of the command layer: the constructor, the JSON form (`code` then `message`,
// nothing else; the wire's `NativeCommandError`), the debugging text, the mappers that turn a
// lower-level failure into a record after logging its detail, and the refusals of the command
// layer itself. The mappers of JSON and file failures are the diagnostic log's
// (logging/error_mapping.h) and the SQLite mapper the database core's; they are re-exported or
// named here so that command code has one place to look. Pure functions apart from the mappers'
// one log event each; any thread.
#pragma once

#include <string>
#include <string_view>

#include "base/command_error.h"
#include "logging/error_mapping.h"

namespace tamrel {

CommandError new_command_error(std::string code, std::string message);

// Appends `{"code":…,"message":…}` to `out`. Appending to a string cannot fail.
void write_command_error_json(std::string& out, const CommandError& error);
std::string command_error_json(const CommandError& error);

// `CommandError { code: "…", message: "…" }`, for test output and debugging.
std::string command_error_debug_text(const CommandError& error);

// The mapping of json_error_to_app_error for a failure that arrives as text: one error event
// "serialization_failed" (target "serialization", field `serializationError`), then
// "serialization_error" with the fixed sentence.
CommandError serialization_message_to_app_error(std::string_view error_text);

// The refusals of the invoke handler, the lanes and the dispatcher.
namespace command_layer_errors {
CommandError invalid_library_generation();
CommandError unknown_command();
CommandError executor_unavailable();
CommandError queue_full();
CommandError panicked();
// The temporary answer of a command whose domain is not built yet.
CommandError unavailable_in_this_build();
}  // namespace command_layer_errors

}  // namespace tamrel
