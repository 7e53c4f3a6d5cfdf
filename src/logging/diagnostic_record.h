// The JSON line of one diagnostic event, and of the warning that reports lines lost to a full
// writer queue. The record's members and their order are the log's format:
// schemaVersion, timestampMs, level, target, event, message, fields, application, version,
// platform, sessionId, thread. A record over 65,536 bytes loses its fields to an omission
// object. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "logging/diagnostic_event.h"

namespace tamrel {

inline constexpr std::string_view kDiagnosticApplication = "tamrel";
inline constexpr std::string_view kDiagnosticVersion = "0.1.1";
inline constexpr std::string_view kDiagnosticPlatform = "linux";
inline constexpr std::size_t kMaximumDiagnosticRecordBytes = 65'536;
inline constexpr std::size_t kMaximumDiagnosticEventCodeBytes = 96;

// Trimmed, ASCII lower case, "-" turned into "_"; nullopt unless 1 to 96 bytes of a-z 0-9 _.
std::optional<std::string> normalize_diagnostic_event_code(std::string_view code);

struct DiagnosticRecordContext {
  std::int64_t timestamp_ms = 0;
  std::string_view session_id;
  std::string_view thread;
};

// The compact line (without its line feed) of an event whose target is already normalised.
// The message is cut and scrubbed and the fields bounded here.
std::string build_diagnostic_event_line(DiagnosticLevel level, std::string_view target,
                                        std::string_view event, std::string_view message,
                                        const json::Value& fields,
                                        const DiagnosticRecordContext& context);

// The "diagnostic_events_dropped" warning; it has no sessionId and no thread member.
std::string build_dropped_events_line(std::uint64_t dropped_events, std::int64_t timestamp_ms);

}  // namespace tamrel
