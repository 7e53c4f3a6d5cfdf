#include "morvane/types/shared_records.h"

#include <array>
#include <utility>

namespace morvane {

std::string_view content_layer_name(ContentLayer layer) {
  static constexpr std::array<std::string_view, 4> kNames = {"body", "header", "footer",
                                                             "footnote"};
  return kNames[static_cast<std::size_t>(layer)];
}

std::string_view relationship_kind_name(RelationshipKind kind) {
  static constexpr std::array<std::string_view, 7> kNames = {
      "footnote_reference", "citation_reference", "internal_link", "caption",
      "label",              "toc_entry",          "cross_reference"};
  return kNames[static_cast<std::size_t>(kind)];
}

void push_processing_warning_once(std::vector<ProcessingWarning>& warnings,
                                  ProcessingWarning warning) {
  for (const auto& existing : warnings) {
    if (existing.source == warning.source && existing.message == warning.message) return;
  }
  warnings.push_back(std::move(warning));
}

}  // namespace morvane
