// Lookups over a parsed property part: the given element and all its descendants in document
// order, matched by local name alone (letter case counts; namespace and prefix not examined).
// The text of an element is its first child's character data; an element whose first child is
// anything else has no text. Texts are trimmed of Unicode white space and an empty text counts
// as absent. Lookups never fail: no match, or a value that does not convert, gives nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/decimal_text.h"
#include "morvane/core/xml/xml_tree.h"

namespace morvane {

// The first element named `local_name` in the subtree of `element`, or kNoNode.
std::uint32_t find_first_element(const xml::XmlDocument& document, std::uint32_t element,
                                  std::string_view local_name);
// The first child element of `element` named `local_name`, or kNoNode.
std::uint32_t find_child_element(const xml::XmlDocument& document, std::uint32_t element,
                                 std::string_view local_name);
// The element's first-child text, trimmed; nullopt when it has none.
std::optional<std::string_view> trimmed_first_child_text(const xml::XmlDocument& document,
                                                         std::uint32_t element);

std::optional<std::string> first_element_text(const xml::XmlDocument& document,
                                              std::uint32_t element, std::string_view local_name);
std::optional<std::string> joined_element_texts(const xml::XmlDocument& document,
                                                std::uint32_t element, std::string_view local_name,
                                                std::string_view separator);
std::optional<std::int32_t> first_element_i32(const xml::XmlDocument& document,
                                              std::uint32_t element, std::string_view local_name);
std::optional<bool> first_element_bool(const xml::XmlDocument& document, std::uint32_t element,
                                       std::string_view local_name);

// Decimal readers of trimmed texts: an optional sign ("+" only for the unsigned form), then
// digits only, within range.
std::optional<std::int32_t> parse_decimal_i32(std::string_view text);
std::optional<std::int64_t> parse_decimal_i64(std::string_view text);
using tamrel::parse_decimal_u64;  // base/decimal_text.h

// Full Unicode lower-casing (ICU, root locale).
std::string lowercase_full(std::string_view text);

}  // namespace morvane
