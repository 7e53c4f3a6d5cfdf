#include "ipc/diagnostic_command_arms.h"

#include "ipc/dispatch/command_arms.h"
#include "logging/diagnostic_commands.h"
#include "logging/webview_diagnostics.h"

namespace tamrel {

void register_diagnostic_command_arms(CommandArmRegistry& registry) {
  add_synchronous_arm(registry, "flush_diagnostics", CommandStatus::implemented,
                      [] { return flush_diagnostics(); });
  add_synchronous_arm(registry, "get_diagnostic_configuration", CommandStatus::implemented,
                      [] { return get_diagnostic_configuration(); });
  add_synchronous_arm(
      registry, "set_diagnostic_filter", CommandStatus::implemented,
      [](const SetDiagnosticFilterInput& input) { return set_diagnostic_filter(input); },
      argument<SetDiagnosticFilterInput>("input"));
  add_synchronous_arm(
      registry, "record_webview_diagnostic", CommandStatus::implemented,
      [](const WebviewDiagnosticInput& input) { return record_webview_diagnostic(input); },
      argument<WebviewDiagnosticInput>("input"));
  add_synchronous_arm(
      registry, "record_webview_diagnostic_batch", CommandStatus::implemented,
      [](const WebviewDiagnosticBatchInput& input) { return record_webview_diagnostic_batch(input); },
      argument<WebviewDiagnosticBatchInput>("input"));
}

}  // namespace tamrel
