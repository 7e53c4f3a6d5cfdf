// The two error mappers that log: a JSON encoding or decoding failure becomes
// "serialization_error" and a local file failure becomes "file_error", each after one
// error-level diagnostic event that carries the underlying text. Callers return the record
// as it is; nobody logs the same failure a second time. Any thread.
#pragma once

#include <system_error>

#include "base/command_error.h"

namespace tamrel {

namespace json {
struct JsonDecodeError;
}

CommandError json_error_to_app_error(const json::JsonDecodeError& error);
CommandError map_file_error(const std::error_code& error);

}  // namespace tamrel
