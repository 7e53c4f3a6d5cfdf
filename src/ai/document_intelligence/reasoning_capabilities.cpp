#include "ai/document_intelligence/reasoning_capabilities.h"

namespace tamrel {

std::optional<DocumentReasoningCapabilities> decode_document_reasoning_capabilities(const json::Value& stored) {
  auto decoded = json::decode<DocumentReasoningCapabilities>(stored, json::command_input_rules);
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

}  // namespace tamrel
