// InternalElement is one element of an internal document's flat element stream (a heading, a
// paragraph, a list or quote marker, a table reference, ...), as an extractor produced it and
// before derivation turns the stream into a result. ElementKind is its kind with the kind's small
// parameter (heading level, list ordering, OCR level) or index (table, image, slide number).
// InternalRelationship is one reference edge between elements, by label until derivation
// resolves it to an element index. internal_element_id is the element identifier rule.
//
// Plain values; any thread may use its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "morvane/types/ocr.h"
#include "morvane/types/shared_records.h"

namespace morvane {

// The 27 kinds, numbered 0 to 26 in this order.
enum class InternalElementKind : std::uint8_t {
  Title,
  Heading,
  Paragraph,
  ListItem,
  Code,
  Formula,
  FootnoteDefinition,
  FootnoteRef,
  CommentDefinition,
  CommentRef,
  Citation,
  Slide,
  DefinitionTerm,
  DefinitionDescription,
  Admonition,
  RawBlock,
  MetadataBlock,
  ListStart,
  ListEnd,
  QuoteStart,
  QuoteEnd,
  GroupStart,
  GroupEnd,
  Table,
  Image,
  PageBreak,
  OcrText,
};
inline constexpr std::size_t kInternalElementKindCount = 27;

// "title", "heading", ..., "ocr_text": the names elements are hashed and printed with.
std::string_view internal_element_kind_name(InternalElementKind kind);

// list_start, list_end, quote_start, quote_end, group_start and group_end: markers that open and
// close containers and carry no content of their own.
constexpr bool is_container_marker(InternalElementKind kind) {
  return kind >= InternalElementKind::ListStart && kind <= InternalElementKind::GroupEnd;
}

// An image element whose index is this has no stored image.
inline constexpr std::uint32_t kNoImageIndex = 0xFFFFFFFFU;

// A kind with its parameter. The parameter never enters the kind's name.
struct ElementKind {
  InternalElementKind code = InternalElementKind::Paragraph;
  std::uint8_t small = 0;   // heading level, ordered flag, OCR level
  std::uint32_t index = 0;  // table index, image index, slide number

  static constexpr ElementKind of(InternalElementKind code) { return {code, 0, 0}; }
  static constexpr ElementKind heading(std::uint8_t level) {
    return {InternalElementKind::Heading, level, 0};
  }
  static constexpr ElementKind list_start(bool ordered) {
    return {InternalElementKind::ListStart, static_cast<std::uint8_t>(ordered ? 1 : 0), 0};
  }
  static constexpr ElementKind list_item(bool ordered) {
    return {InternalElementKind::ListItem, static_cast<std::uint8_t>(ordered ? 1 : 0), 0};
  }
  static constexpr ElementKind table(std::uint32_t table_index) {
    return {InternalElementKind::Table, 0, table_index};
  }
  static constexpr ElementKind image(std::uint32_t image_index) {
    return {InternalElementKind::Image, 0, image_index};
  }
  static constexpr ElementKind slide(std::uint32_t number) {
    return {InternalElementKind::Slide, 0, number};
  }
  static constexpr ElementKind ocr_text(OcrElementLevel level) {
    return {InternalElementKind::OcrText, static_cast<std::uint8_t>(level), 0};
  }

  [[nodiscard]] std::uint8_t heading_level() const { return small; }
  [[nodiscard]] bool ordered() const { return small != 0; }
  [[nodiscard]] OcrElementLevel ocr_level() const {
    return small <= 3 ? static_cast<OcrElementLevel>(small) : OcrElementLevel::Line;
  }
  [[nodiscard]] std::string_view name() const { return internal_element_kind_name(code); }

  friend bool operator==(const ElementKind&, const ElementKind&) = default;
};

struct InternalElement {
  std::string id;  // "ie-" and 12 lower-case hexadecimal digits
  ElementKind kind;
  std::string text;
  std::uint16_t depth = 0;
  std::optional<std::uint32_t> page;
  std::optional<BoundingBox> bbox;
  // The footnote or comment label of a reference or definition, a citation key, or a heading's
  // anchor slug.
  std::optional<std::string> label;
  std::optional<AttributeMap> attributes;
  std::vector<TextAnnotation> annotations;
  ContentLayer content_layer = ContentLayer::Body;
  std::optional<OcrBoundingGeometry> ocr_geometry;
  std::optional<OcrConfidence> ocr_confidence;
  std::optional<OcrRotation> ocr_rotation;

  friend bool operator==(const InternalElement&, const InternalElement&) = default;
};

// A target is a label text while unresolved and an element index once resolved.
using RelationshipTarget = std::variant<std::string, std::uint32_t>;

struct InternalRelationship {
  RelationshipTarget target;
  std::uint32_t source = 0;
  RelationshipKind kind = RelationshipKind::FootnoteReference;

  friend bool operator==(const InternalRelationship&, const InternalRelationship&) = default;
};

// Attribute key marking an image element whose OCR text must not be rendered. Keys beginning
// "morvane:internal:" pass between parts of the library and never reach an output.
inline constexpr std::string_view kSuppressImageOcrRenderKey =
    "morvane:internal:suppress-image-ocr-render";

// The element's attributes without internal markers: no map when the element has none or the
// marker was its only entry; an empty map when the element had an empty map.
std::optional<AttributeMap> public_attributes(const InternalElement& element);

// "ie-" followed by the first 6 bytes, in lower-case hexadecimal, of the BLAKE3 digest of the
// kind name, the text, the page as 4 bytes little-endian (FF FF FF FF when absent) and the
// position as 4 bytes little-endian. Reproducible, not unique.
std::string internal_element_id(std::string_view kind_name, std::string_view text,
                                std::optional<std::uint32_t> page, std::uint32_t position);

}  // namespace morvane
