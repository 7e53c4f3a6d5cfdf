#include "logging/diagnostic_commands.h"

#include <chrono>

namespace tamrel {

Result<json::Value> flush_diagnostics() { return flush_diagnostics(DiagnosticLog::process()); }

Result<json::Value> flush_diagnostics(DiagnosticLog& log) { return json::Value(log.flush(kCommandFlushLimit)); }

Result<json::Value> get_diagnostic_configuration() {
  return get_diagnostic_configuration(DiagnosticLog::process());
}

Result<json::Value> get_diagnostic_configuration(DiagnosticLog& log) {
  return json::to_value(log.configuration());
}

Result<json::Value> set_diagnostic_filter(const SetDiagnosticFilterInput& input) {
  return set_diagnostic_filter(DiagnosticLog::process(), input);
}

Result<json::Value> set_diagnostic_filter(DiagnosticLog& log, const SetDiagnosticFilterInput& input) {
  auto configuration = log.change_filter(input.filter, input.expires_in_seconds);
  if (!configuration) return std::unexpected(std::move(configuration.error()));
  return json::to_value(*configuration);
}

}  // namespace tamrel
