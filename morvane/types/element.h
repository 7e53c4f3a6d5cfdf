// Element is one entry of the flat element list of the element-based result format: a typed
// stretch of text (title, paragraph, list item, table, ...) with its page, optional position, its
// place in the list and a map of extra facts. ElementId is its content-derived identifier, which
// is never empty.
//
// Plain values; any thread may use its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "morvane/core/error/extraction_error.h"
#include "morvane/types/shared_records.h"

namespace morvane {

enum class ElementType : std::uint8_t {
  Title,
  NarrativeText,
  Heading,
  ListItem,
  Table,
  Image,
  PageBreak,
  CodeBlock,
  Formula,
  BlockQuote,
  Footer,
  Header,
};

std::string_view element_type_name(ElementType type);          // "narrative_text", ...
std::string_view element_type_display_name(ElementType type);  // "NarrativeText", ...

class ElementId;
ElementId generate_element_id(ElementType type, std::string_view text,
                              std::optional<std::uint32_t> page);

class ElementId {
 public:
  // Refuses the empty text with "ElementId cannot be empty".
  static Result<ElementId> create(std::string_view text);

  [[nodiscard]] std::string_view text() const {
    return size_ <= kInlineCapacity ? std::string_view(inline_.data(), size_)
                                    : std::string_view(spilled_);
  }

  friend bool operator==(const ElementId& a, const ElementId& b) { return a.text() == b.text(); }

 private:
  // Generated identifiers ("elem-" and at most 16 digits) fit inline, so making one costs no
  // allocation; longer texts spill to the heap.
  static constexpr std::size_t kInlineCapacity = 23;

  explicit ElementId(std::string_view text);
  // Generated identifiers start with "elem-", so they never need the emptiness check.
  friend ElementId generate_element_id(ElementType type, std::string_view text,
                                       std::optional<std::uint32_t> page);

  std::array<char, kInlineCapacity> inline_{};
  std::size_t size_ = 0;
  std::string spilled_;
};

struct ElementMetadata {
  std::optional<std::uint32_t> page_number;
  std::optional<std::string> filename;
  std::optional<BoundingBox> coordinates;
  std::optional<std::size_t> element_index;
  AttributeMap additional;

  friend bool operator==(const ElementMetadata&, const ElementMetadata&) = default;
};

struct Element {
  ElementId element_id;
  ElementType element_type = ElementType::NarrativeText;
  std::string text;
  ElementMetadata metadata;

  friend bool operator==(const Element&, const Element&) = default;
};

}  // namespace morvane
