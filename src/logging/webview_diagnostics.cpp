#include "logging/webview_diagnostics.h"

#include "logging/diagnostic_errors.h"
#include "logging/diagnostic_filter.h"
#include "logging/diagnostic_record.h"

namespace tamrel {

namespace {

constexpr std::string_view kFallbackEventCode = "webview_error";
constexpr std::string_view kFallbackTarget = "frontend.webview";

std::optional<DiagnosticLevel> event_level(std::string_view word) {
  const auto level = parse_diagnostic_level(word);
  if (!level || *level == DiagnosticFilterLevel::off) return std::nullopt;
  return static_cast<DiagnosticLevel>(*level);
}

}  // namespace

Result<void> record_webview_diagnostic_event(DiagnosticLog& log, const WebviewDiagnosticEventInput& event) {
  const std::optional<std::string> code = normalize_diagnostic_event_code(event.event);
  char target_bytes[kMaximumDiagnosticTargetBytes];
  // No prefix here: the log puts "tamrel." in front, and may still refuse the result.
  const std::string_view target =
      lower_diagnostic_target_into(event.target, target_bytes).value_or(kFallbackTarget);

  json::Value fields = json::Value::object();
  if (!event.fields.is_null()) {
    if (!event.fields.is_object()) return std::unexpected(diagnostic_error::invalid_fields());
    fields = event.fields;
  }
  if (event.stack) fields.as_object().insert_or_assign("stack", json::Value(*event.stack));

  const std::optional<DiagnosticLevel> level = event_level(event.level);
  if (!level) return std::unexpected(diagnostic_error::invalid_level());

  log.emit(*level, target, code ? std::string_view(*code) : kFallbackEventCode, event.message,
           std::move(fields));
  return {};
}

Result<json::Value> record_webview_diagnostic(const WebviewDiagnosticInput& report) {
  return record_webview_diagnostic(DiagnosticLog::process(), report);
}

Result<json::Value> record_webview_diagnostic(DiagnosticLog& log, const WebviewDiagnosticInput& report) {
  const WebviewDiagnosticEventInput event{"error", std::string(kFallbackTarget), report.event, report.message,
                                     report.stack, json::Value()};
  if (auto recorded = record_webview_diagnostic_event(log, event); !recorded) {
    return std::unexpected(std::move(recorded.error()));
  }
  return json::Value();
}

Result<json::Value> record_webview_diagnostic_batch(const WebviewDiagnosticBatchInput& batch) {
  return record_webview_diagnostic_batch(DiagnosticLog::process(), batch);
}

Result<json::Value> record_webview_diagnostic_batch(DiagnosticLog& log, const WebviewDiagnosticBatchInput& batch) {
  if (batch.events.empty()) return json::Value();
  if (batch.events.size() > kMaximumWebviewBatchEvents) {
    return std::unexpected(diagnostic_error::batch_too_many_events(kMaximumWebviewBatchEvents));
  }
  if (json::encode(batch.events).size() > kMaximumWebviewBatchBytes) {
    return std::unexpected(diagnostic_error::batch_too_many_bytes(kMaximumWebviewBatchBytes));
  }
  for (const WebviewDiagnosticEventInput& event : batch.events) {
    if (auto recorded = record_webview_diagnostic_event(log, event); !recorded) {
      return std::unexpected(std::move(recorded.error()));
    }
  }
  return json::Value();
}

}  // namespace tamrel
