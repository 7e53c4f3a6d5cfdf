// The bodies of the diagnostic commands `flush_diagnostics`, `get_diagnostic_configuration` and
// `set_diagnostic_filter`, and the records they read and answer. The command layer decodes a
// command's `input` strictly with json::decode (unknown, repeated, missing or mistyped members
// refused) and runs the body on the commands lane; each body answers its JSON result or a
// CommandError. The overloads taking a DiagnosticLog serve tests; the others act on the
// process log. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/command_error.h"
#include "base/json/codec.h"
#include "logging/diagnostic_log.h"

namespace tamrel {

struct SetDiagnosticFilterInput {
  std::string filter;
  std::optional<std::uint64_t> expires_in_seconds;  // none: the filter stays
  friend bool operator==(const SetDiagnosticFilterInput&, const SetDiagnosticFilterInput&) = default;
};

constexpr auto describe_json(json::For<SetDiagnosticFilterInput>) {
  return json::record<SetDiagnosticFilterInput>(
      "SetDiagnosticFilterInput", json::required("filter", &SetDiagnosticFilterInput::filter),
      json::optional("expiresInSeconds", &SetDiagnosticFilterInput::expires_in_seconds));
}

constexpr auto describe_json(json::For<DiagnosticConfiguration>) {
  return json::record<DiagnosticConfiguration>(
      "DiagnosticConfiguration", json::required("filter", &DiagnosticConfiguration::filter),
      json::optional("logPath", &DiagnosticConfiguration::log_path),
      json::required("droppedEvents", &DiagnosticConfiguration::dropped_events),
      json::required("queueCapacity", &DiagnosticConfiguration::queue_capacity),
      json::required("maximumFileBytes", &DiagnosticConfiguration::maximum_file_bytes));
}

// true when the log confirmed within one second (or there is no writer), else false.
Result<json::Value> flush_diagnostics();
Result<json::Value> flush_diagnostics(DiagnosticLog& log);

Result<json::Value> get_diagnostic_configuration();
Result<json::Value> get_diagnostic_configuration(DiagnosticLog& log);

Result<json::Value> set_diagnostic_filter(const SetDiagnosticFilterInput& input);
Result<json::Value> set_diagnostic_filter(DiagnosticLog& log, const SetDiagnosticFilterInput& input);

}  // namespace tamrel
