#include "logging/diagnostic_record.h"

#include <optional>

#include <fmt/format.h>

#include "base/json/writer.h"
#include "base/utf8.h"
#include "logging/diagnostic_sanitizer.h"

namespace tamrel {

namespace {

constexpr std::string_view kFallbackEventCode = "diagnostic_event";

json::Object record_head(std::int64_t timestamp_ms, std::string_view level, std::string_view target,
                         std::string_view event, std::string message) {
  json::Object record;
  record.reserve(12);
  record.append_unchecked("schemaVersion", 1);
  record.append_unchecked("timestampMs", timestamp_ms);
  record.append_unchecked("level", level);
  record.append_unchecked("target", target);
  record.append_unchecked("event", event);
  record.append_unchecked("message", std::move(message));
  return record;
}

void append_origin(json::Object& record) {
  record.append_unchecked("application", kDiagnosticApplication);
  record.append_unchecked("version", kDiagnosticVersion);
  record.append_unchecked("platform", kDiagnosticPlatform);
}

}  // namespace

std::optional<std::string> normalize_diagnostic_event_code(std::string_view code) {
  const std::string_view trimmed = utf8::trim_white_space(code);
  if (trimmed.empty() || trimmed.size() > kMaximumDiagnosticEventCodeBytes) return std::nullopt;
  std::string out(trimmed);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    } else if (c == '-') {
      c = '_';
    }
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return std::nullopt;
  }
  return out;
}

std::string build_diagnostic_event_line(DiagnosticLevel level, std::string_view target,
                                        std::string_view event, std::string_view message,
                                        const json::Value& fields,
                                        const DiagnosticRecordContext& context) {
  const std::optional<std::string> event_code = normalize_diagnostic_event_code(event);
  // The message is cut before it is scrubbed, so the scan is bounded as well.
  json::Object record = record_head(
      context.timestamp_ms, diagnostic_level_word(level), target,
      event_code ? std::string_view(*event_code) : kFallbackEventCode,
      redact_diagnostic_text(truncate_diagnostic_text(to_valid_diagnostic_text(message),
                                                      kDiagnosticMessageCharacters)));
  record.append_unchecked("fields", bound_diagnostic_value(fields, 0));
  append_origin(record);
  record.append_unchecked("sessionId", context.session_id);
  record.append_unchecked("thread", context.thread.empty() ? std::string_view("unnamed")
                                                           : std::string_view(context.thread));
  json::Value value(std::move(record));
  std::string line = json::write(value);
  if (line.size() <= kMaximumDiagnosticRecordBytes) return line;

  // The omission object takes the fields' place; the second serialisation is used as it is.
  json::Object omitted;
  omitted.append_unchecked("diagnosticFieldsOmitted", true);
  omitted.append_unchecked("reason", "serialized_event_exceeded_limit");
  omitted.append_unchecked("originalBytes", line.size());
  omitted.append_unchecked("maximumBytes", kMaximumDiagnosticRecordBytes);
  *value.as_object().find("fields") = json::Value(std::move(omitted));
  return json::write(value);
}

// Written from a fixed text: under overload one follows almost every accepted line, and its
// members never need escaping.
std::string build_dropped_events_line(std::uint64_t dropped_events, std::int64_t timestamp_ms) {
  return fmt::format(
      R"({{"schemaVersion":1,"timestampMs":{},"level":"warn","target":"tamrel.diagnostics.writer",)"
      R"("event":"diagnostic_events_dropped","message":"Diagnostic events were dropped because the )"
      R"(bounded writer queue was full.","fields":{{"droppedEvents":{}}},"application":"{}",)"
      R"("version":"{}","platform":"{}"}})",
      timestamp_ms, dropped_events, kDiagnosticApplication, kDiagnosticVersion, kDiagnosticPlatform);
}

}  // namespace tamrel
