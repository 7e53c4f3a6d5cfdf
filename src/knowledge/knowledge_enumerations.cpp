#include "knowledge/knowledge_enumerations.h"

namespace tamrel::knowledge {

std::optional<KnowledgeKind> knowledge_kind_from_name(std::string_view name) {
  constexpr auto& description = json::EnumerationCodec<KnowledgeKind>::desc;
  for (std::size_t i = 0; i < description.wire_names.size(); ++i) {
    if (description.wire_names[i] == name) return description.values[i];
  }
  return std::nullopt;
}

}  // namespace tamrel::knowledge
