#include "morvane/types/internal_element.h"

#include <array>

#include "base/hash.h"

namespace morvane {

std::string_view internal_element_kind_name(InternalElementKind kind) {
  static constexpr std::array<std::string_view, kInternalElementKindCount> kNames = {
      "title",          "heading",         "paragraph",
      "list_item",      "code",            "formula",
      "footnote_definition", "footnote_ref", "comment_definition",
      "comment_ref",    "citation",        "slide",
      "definition_term", "definition_description", "admonition",
      "raw_block",      "metadata_block",  "list_start",
      "list_end",       "quote_start",     "quote_end",
      "group_start",    "group_end",       "table",
      "image",          "page_break",      "ocr_text"};
  return kNames[static_cast<std::size_t>(kind)];
}

std::optional<AttributeMap> public_attributes(const InternalElement& element) {
  if (!element.attributes) return std::nullopt;
  const AttributeMap& attributes = *element.attributes;
  const auto marker = attributes.find(kSuppressImageOcrRenderKey);
  if (marker == attributes.end()) return attributes;
  if (attributes.size() == 1) return std::nullopt;
  AttributeMap copy = attributes;
  copy.erase(kSuppressImageOcrRenderKey);
  return copy;
}

namespace {

std::array<std::uint8_t, 4> little_endian(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

}  // namespace

std::string internal_element_id(std::string_view kind_name, std::string_view text,
                                std::optional<std::uint32_t> page, std::uint32_t position) {
  tamrel::Blake3 hasher;
  hasher.update(kind_name);
  hasher.update(text);
  hasher.update(little_endian(page.value_or(0xFFFFFFFFU)));
  hasher.update(little_endian(position));
  const auto digest = hasher.finish();

  static constexpr char kHex[] = "0123456789abcdef";
  std::string id = "ie-";
  for (std::size_t i = 0; i < 6; ++i) {
    id.push_back(kHex[digest[i] >> 4]);
    id.push_back(kHex[digest[i] & 0x0F]);
  }
  return id;
}

}  // namespace morvane
