#include "morvane/types/element.h"

#include <algorithm>
#include <array>
#include <utility>

namespace morvane {

namespace {
constexpr std::array<std::string_view, 12> kTypeNames = {
    "title",     "narrative_text", "heading",    "list_item", "table",  "image",
    "page_break", "code_block",    "formula",    "block_quote", "footer", "header"};
constexpr std::array<std::string_view, 12> kDisplayNames = {
    "Title",     "NarrativeText", "Heading",    "ListItem", "Table",  "Image",
    "PageBreak", "CodeBlock",     "Formula",    "BlockQuote", "Footer", "Header"};
}  // namespace

std::string_view element_type_name(ElementType type) {
  return kTypeNames[static_cast<std::size_t>(type)];
}

std::string_view element_type_display_name(ElementType type) {
  return kDisplayNames[static_cast<std::size_t>(type)];
}

ElementId::ElementId(std::string_view text) : size_(text.size()) {
  if (size_ <= kInlineCapacity) {
    std::copy(text.begin(), text.end(), inline_.begin());
  } else {
    spilled_ = std::string(text);
  }
}

Result<ElementId> ElementId::create(std::string_view text) {
  if (text.empty()) return std::unexpected(ExtractionError::validation("ElementId cannot be empty"));
  return ElementId(text);
}

}  // namespace morvane
