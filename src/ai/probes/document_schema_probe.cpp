#include "ai/probes/document_schema_probe.h"

#include "base/json/json.h"

namespace tamrel {

CommandError SchemaProbeError::invalid_probe_reply() {
  return CommandError("ai_document_schema_probe_invalid",
                      "The model returned invalid JSON for tamrel's document-generation contract probe.");
}

Result<DocumentSchemaProbePayload> read_document_schema_probe_reply(std::string_view answer) {
  auto parsed = json::parse(answer);
  if (!parsed) return std::unexpected(SchemaProbeError::invalid_probe_reply());
  auto payload = json::decode<DocumentSchemaProbePayload>(*parsed, json::command_input_rules);
  if (!payload) return std::unexpected(SchemaProbeError::invalid_probe_reply());
  return std::move(*payload);
}

}  // namespace tamrel
