// The front end's way into the diagnostic log: `record_webview_diagnostic` for one error report
// and `record_webview_diagnostic_batch` for up to 32 events of any level (65,536 bytes at most
// when re-encoded). Each event gets safe fallbacks for its code ("webview_error") and target
// ("frontend.webview"), carries its script stack as the field `stack`, and then goes through
// emit_diagnostic_event like any back-end event. The input records (WebviewDiagnosticInput,
// WebviewDiagnosticBatchInput and its WebviewDiagnosticEventInput elements) are decoded strictly
// by the command layer; decoding bounds neither the texts nor the number of events, which the
// recording checks. The overloads taking a DiagnosticLog serve tests; the others act on the
// process log. Any thread.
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

// One event of a batch.
struct WebviewDiagnosticEventInput {
  std::string level;
  std::string target;
  std::string event;
  std::string message;
  std::optional<std::string> stack;
  json::Value fields;  // null when absent; any JSON value decodes, the recording refuses non-objects
  friend bool operator==(const WebviewDiagnosticEventInput&, const WebviewDiagnosticEventInput&) = default;
};

// Declared order is also the order of the encoding that measures a batch.
constexpr auto describe_json(json::For<WebviewDiagnosticEventInput>) {
  return json::record<WebviewDiagnosticEventInput>(
      "WebviewDiagnosticEventInput", json::required("level", &WebviewDiagnosticEventInput::level),
      json::required("target", &WebviewDiagnosticEventInput::target),
      json::required("event", &WebviewDiagnosticEventInput::event),
      json::required("message", &WebviewDiagnosticEventInput::message),
      json::optional("stack", &WebviewDiagnosticEventInput::stack),
      json::defaulted("fields", &WebviewDiagnosticEventInput::fields));
}

// `record_webview_diagnostic`. The array form may end before `stack`.
struct WebviewDiagnosticInput {
  std::string event;
  std::string message;
  std::optional<std::string> stack;
  friend bool operator==(const WebviewDiagnosticInput&, const WebviewDiagnosticInput&) = default;
};

constexpr auto describe_json(json::For<WebviewDiagnosticInput>) {
  return json::record<WebviewDiagnosticInput>(
      "WebviewDiagnosticInput", json::required("event", &WebviewDiagnosticInput::event),
      json::required("message", &WebviewDiagnosticInput::message),
      json::optional_with_default("stack", &WebviewDiagnosticInput::stack));
}

// `record_webview_diagnostic_batch`.
struct WebviewDiagnosticBatchInput {
  std::vector<WebviewDiagnosticEventInput> events;
  friend bool operator==(const WebviewDiagnosticBatchInput&, const WebviewDiagnosticBatchInput&) = default;
};

constexpr auto describe_json(json::For<WebviewDiagnosticBatchInput>) {
  return json::record<WebviewDiagnosticBatchInput>("WebviewDiagnosticBatchInput",
                                                   json::required("events", &WebviewDiagnosticBatchInput::events));
}

// Validates one event and logs it; nothing is logged when it is refused.
Result<void> record_webview_diagnostic_event(DiagnosticLog& log, const WebviewDiagnosticEventInput& event);

Result<json::Value> record_webview_diagnostic(const WebviewDiagnosticInput& report);
Result<json::Value> record_webview_diagnostic(DiagnosticLog& log, const WebviewDiagnosticInput& report);

// Logs the events in order; the first refused event ends the batch (earlier ones stay logged).
Result<json::Value> record_webview_diagnostic_batch(const WebviewDiagnosticBatchInput& batch);
Result<json::Value> record_webview_diagnostic_batch(DiagnosticLog& log, const WebviewDiagnosticBatchInput& batch);

}  // namespace tamrel
