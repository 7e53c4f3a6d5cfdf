#include "ipc/bridge/command_host.h"

#include "base/json/writer.h"
#include "logging/diagnostic_event.h"

namespace tamrel {

void CommandHost::emit_event(std::string_view name, const json::Value& payload) const {
  if (events) events(name, json::write(payload));
}

void log_refused_publication(std::string_view kind, const CommandError& refusal) {
  json::Object fields;
  fields.append_unchecked("kind", kind);
  fields.append_unchecked("code", refusal.code);
  emit_diagnostic_event(DiagnosticLevel::error, "ipc.bridge", "managed_state_publication_refused",
                        "A managed state was published again and was not replaced.",
                        json::Value(std::move(fields)));
}

}  // namespace tamrel
