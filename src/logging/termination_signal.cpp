#include "logging/termination_signal.h"

#include <csignal>
#include <string>

#include "base/json/json.h"
#include "logging/diagnostic_event.h"

namespace tamrel {

std::string_view termination_signal_name(int signal_number) {
  switch (signal_number) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "other";
  }
}

void log_termination_signal(int signal_number) {
  json::Object fields;
  fields.append_unchecked("signal", std::string(termination_signal_name(signal_number)));
  emit_diagnostic_event(DiagnosticLevel::info, "process.lifecycle", "termination_signal_received",
                        "A termination signal was received; the application is ending.",
                        json::Value(std::move(fields)));
}

}  // namespace tamrel
