// The one logging entry point of the back end. An event has a level, a target (the dotted name
// of the reporting area, e.g. "database.operation"; the log puts "tamrel." in front), an event
// code, a sentence for a human reader and structured fields. The log filters it, bounds and
// scrubs it, writes it as one JSON line to `diagnostics/tamrel.jsonl`, and echoes error and warn
// lines to standard error. Logging never fails and never waits for the disk: a line that finds
// the writer queue full is counted and reported later.
//
// Any thread may call these functions at any time, before start-up and after shutdown too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace tamrel {

// The level of an event, from failures to finest detail. There is deliberately no "off": that
// word exists only in filters (DiagnosticFilterLevel), so no event can be emitted at level 0.
enum class DiagnosticLevel : std::uint8_t { error = 1, warn = 2, info = 3, debug = 4, trace = 5 };

// "error", "warn", "info", "debug" or "trace".
std::string_view diagnostic_level_word(DiagnosticLevel level);

void emit_diagnostic_event(DiagnosticLevel level, std::string_view target, std::string_view event,
                           std::string_view message, json::Value fields);

// An info or error event of target "app" with no fields.
void log_app_info(std::string_view event, std::string message);
void log_app_error(std::string_view event, std::string message);

}  // namespace tamrel
