#include "morvane/extraction/office_metadata/element_lookup.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <limits>

#include "base/utf8.h"

namespace morvane {

using xml::kNoNode;
using xml::XmlNodeKind;

std::uint32_t find_first_element(const xml::XmlDocument& document, std::uint32_t element,
                                 std::string_view local_name) {
  const auto& nodes = document.nodes();
  const std::uint32_t end = nodes[element].subtree_end;
  for (std::uint32_t i = element; i < end; ++i) {
    if (nodes[i].kind == XmlNodeKind::Element && nodes[i].local_name == local_name) return i;
  }
  return kNoNode;
}

std::uint32_t find_child_element(const xml::XmlDocument& document, std::uint32_t element,
                                 std::string_view local_name) {
  for (std::uint32_t child = document.node(element).first_child; child != kNoNode;
       child = document.node(child).next_sibling) {
    const auto& node = document.node(child);
    if (node.kind == XmlNodeKind::Element && node.local_name == local_name) return child;
  }
  return kNoNode;
}

std::optional<std::string_view> trimmed_first_child_text(const xml::XmlDocument& document,
                                                         std::uint32_t element) {
  const auto text = document.first_child_text(element);
  if (!text) return std::nullopt;
  return tamrel::utf8::trim_white_space(*text);
}

namespace {

std::optional<std::string_view> first_text(const xml::XmlDocument& document, std::uint32_t element,
                                           std::string_view local_name) {
  const std::uint32_t found = find_first_element(document, element, local_name);
  if (found == kNoNode) return std::nullopt;
  return trimmed_first_child_text(document, found);
}

template <class T>
std::optional<T> parse_signed(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  using U = std::make_unsigned_t<T>;
  const U limit = negative ? static_cast<U>(std::numeric_limits<T>::max()) + 1
                           : static_cast<U>(std::numeric_limits<T>::max());
  U value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<U>(c - '0');
    if (value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (negative) return static_cast<T>(U(0) - value);
  return static_cast<T>(value);
}

}  // namespace

std::optional<std::int32_t> parse_decimal_i32(std::string_view text) {
  return parse_signed<std::int32_t>(text);
}

std::optional<std::int64_t> parse_decimal_i64(std::string_view text) {
  return parse_signed<std::int64_t>(text);
}

std::string lowercase_full(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

std::optional<std::string> first_element_text(const xml::XmlDocument& document,
                                              std::uint32_t element, std::string_view local_name) {
  const auto text = first_text(document, element, local_name);
  if (!text || text->empty()) return std::nullopt;
  return std::string(*text);
}

std::optional<std::string> joined_element_texts(const xml::XmlDocument& document,
                                                std::uint32_t element, std::string_view local_name,
                                                std::string_view separator) {
  const auto& nodes = document.nodes();
  std::optional<std::string> joined;
  for (std::uint32_t i = element; i < nodes[element].subtree_end; ++i) {
    if (nodes[i].kind != XmlNodeKind::Element || nodes[i].local_name != local_name) continue;
    const auto text = trimmed_first_child_text(document, i);
    if (!text || text->empty()) continue;
    if (joined) {
      joined->append(separator);
      joined->append(*text);
    } else {
      joined.emplace(*text);
    }
  }
  return joined;
}

std::optional<std::int32_t> first_element_i32(const xml::XmlDocument& document,
                                              std::uint32_t element, std::string_view local_name) {
  const auto text = first_text(document, element, local_name);
  if (!text) return std::nullopt;
  return parse_decimal_i32(*text);
}

std::optional<bool> first_element_bool(const xml::XmlDocument& document, std::uint32_t element,
                                       std::string_view local_name) {
  const auto text = first_text(document, element, local_name);
  if (!text) return std::nullopt;
  const std::string lowered = lowercase_full(*text);
  if (lowered == "true") return true;
  if (lowered == "false") return false;
  return std::nullopt;
}

}  // namespace morvane
