// The diagnostics entry point for the parser fuzzer: events are dropped, so the fuzzer needs no
// diagnostic log of its own.
#include "logging/diagnostic_event.h"

namespace tamrel {

void emit_diagnostic_event(DiagnosticLevel, std::string_view, std::string_view, std::string_view, json::Value) {}

}  // namespace tamrel
