// The front end's way into the diagnostic log: `record_webview_diagnostic` for one error report
// and `record_webview_diagnostic_batch` for up to 32 events of any level (65,536 bytes at most
// when re-encoded). Each event gets safe fallbacks for its code ("webview_error") and target
// ("frontend.webview"), carries its script stack as the field `stack`, and then goes through
// emit_diagnostic_event like any back-end event. The input records are decoded strictly by the
// command layer with json::decode. The overloads taking a DiagnosticLog serve tests; the others
// act on the process log. Any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/command_error.h"
#include "base/json/codec.h"
#include "logging/diagnostic_log.h"

namespace tamrel {

inline constexpr std::size_t kMaximumWebviewBatchEvents = 32;
inline constexpr std::size_t kMaximumWebviewBatchBytes = 65'536;

struct WebviewDiagnosticEvent {
  std::string level;
  std::string target;
  std::string event;
  std::string message;
  std::optional<std::string> stack;
  std::optional<json::Value> fields;  // absent and null alike
  friend bool operator==(const WebviewDiagnosticEvent&, const WebviewDiagnosticEvent&) = default;
};

// Declared order is also the order of the encoding that measures a batch.
constexpr auto describe_json(json::For<WebviewDiagnosticEvent>) {
  return json::record<WebviewDiagnosticEvent>(
      "WebviewDiagnosticEvent", json::required("level", &WebviewDiagnosticEvent::level),
      json::required("target", &WebviewDiagnosticEvent::target),
      json::required("event", &WebviewDiagnosticEvent::event),
      json::required("message", &WebviewDiagnosticEvent::message),
      json::optional("stack", &WebviewDiagnosticEvent::stack),
      json::optional("fields", &WebviewDiagnosticEvent::fields));
}

struct WebviewDiagnosticReport {
  std::string event;
  std::string message;
  std::optional<std::string> stack;
  friend bool operator==(const WebviewDiagnosticReport&, const WebviewDiagnosticReport&) = default;
};

constexpr auto describe_json(json::For<WebviewDiagnosticReport>) {
  return json::record<WebviewDiagnosticReport>(
      "WebviewDiagnosticReport", json::required("event", &WebviewDiagnosticReport::event),
      json::required("message", &WebviewDiagnosticReport::message),
      json::optional("stack", &WebviewDiagnosticReport::stack));
}

struct WebviewDiagnosticBatch {
  std::vector<WebviewDiagnosticEvent> events;
  friend bool operator==(const WebviewDiagnosticBatch&, const WebviewDiagnosticBatch&) = default;
};

constexpr auto describe_json(json::For<WebviewDiagnosticBatch>) {
  return json::record<WebviewDiagnosticBatch>("WebviewDiagnosticBatch",
                                              json::required("events", &WebviewDiagnosticBatch::events));
}

// Validates one event and logs it; nothing is logged when it is refused.
Result<void> record_webview_diagnostic_event(DiagnosticLog& log, const WebviewDiagnosticEvent& event);

Result<json::Value> record_webview_diagnostic(const WebviewDiagnosticReport& report);
Result<json::Value> record_webview_diagnostic(DiagnosticLog& log, const WebviewDiagnosticReport& report);

// Logs the events in order; the first refused event ends the batch (earlier ones stay logged).
Result<json::Value> record_webview_diagnostic_batch(const WebviewDiagnosticBatch& batch);
Result<json::Value> record_webview_diagnostic_batch(DiagnosticLog& log, const WebviewDiagnosticBatch& batch);

}  // namespace tamrel
