#include "cards/content/text_marks.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "base/utf8.h"
#include "cards/content/plain_text_rules.h"

namespace tamrel::cards {
namespace {

struct MarkType {
  std::string_view type;
  std::array<std::string_view, 5> attributes;  // empty entries unused
};

constexpr std::array<MarkType, 10> kMarkTypes{{
    {"bold", {}},
    {"italic", {}},
    {"underline", {}},
    {"strike", {}},
    {"code", {}},
    {"subscript", {}},
    {"superscript", {}},
    {"highlight", {"color"}},
    {"textStyle", {"fontFamily", "fontSize", "color", "backgroundColor", "lineHeight"}},
    {"link", {"href", "target", "rel", "class"}},
}};

const MarkType* find_mark_type(std::string_view type) {
  for (const MarkType& mark : kMarkTypes) {
    if (mark.type == type) return &mark;
  }
  return nullptr;
}

bool allows_attribute(const MarkType& mark, std::string_view name) {
  for (std::string_view allowed : mark.attributes) {
    if (!allowed.empty() && allowed == name) return true;
  }
  return false;
}

CommandError style_error(std::string message) { return CommandError("invalid_card_style", std::move(message)); }

CommandError invalid_link_address() {
  return CommandError("invalid_link", "Enter a complete http, https, mailto, or tel address.");
}

// Absent or null: none; a string: given back; anything else: "The selected {label} is invalid.".
Result<const std::string*> read_optional_style_text(const json::Value* value, std::string_view label) {
  if (value == nullptr || value->is_null()) return nullptr;
  if (const std::string* text = value->if_string()) return text;
  return std::unexpected(style_error(fmt::format("The selected {} is invalid.", label)));
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Characters that may not appear anywhere in a link address: controls, spaces and every other
// character with the White_Space property.
bool is_refused_link_character(char32_t c) {
  if (c <= 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  switch (c) {
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

bool has_host_after(std::string_view address, std::size_t scheme_length) {
  const std::string_view rest = address.substr(scheme_length);
  const std::size_t end = rest.find_first_of("/?#");
  return (end == std::string_view::npos ? rest.size() : end) > 0;
}

// Checks one present, non-null style attribute that holds text.
Result<void> check_style_text(const json::Object& attrs, std::string_view name, std::string_view label,
                              Result<void> (*rule)(std::string_view, std::string_view)) {
  auto text = read_optional_style_text(attrs.find(name), label);
  if (!text) return std::unexpected(text.error());
  if (*text == nullptr) return {};
  return rule(**text, label);
}

Result<void> color_rule(std::string_view text, std::string_view label) { return validate_card_color(text, label); }
Result<void> font_family_rule(std::string_view text, std::string_view) { return validate_font_family(text); }
Result<void> font_size_rule(std::string_view text, std::string_view) { return parse_card_font_size(text); }
Result<void> line_height_rule(std::string_view text, std::string_view) { return parse_card_line_height(text); }

Result<void> validate_link_attributes(const json::Object* attrs) {
  const json::Value* href = attrs == nullptr ? nullptr : attrs->find("href");
  if (href == nullptr || !href->is_string()) return fail("invalid_link", "The card link has no address.");
  if (auto valid = validate_link_address(href->as_string()); !valid) return valid;
  auto target = read_optional_style_text(attrs->find("target"), "link target");
  if (!target) return std::unexpected(target.error());
  if (*target != nullptr && **target != "_blank") {
    return fail("invalid_link", "Card links may only open in a new external window.");
  }
  if (auto rel = validate_bounded_plain_text(attrs->find("rel"), 200, "link relationship"); !rel) return rel;
  return validate_bounded_plain_text(attrs->find("class"), 200, "link class");
}

}  // namespace

Result<void> validate_card_color(std::string_view text, std::string_view label) {
  bool valid = text.size() == 7 && text[0] == '#';
  for (std::size_t i = 1; valid && i < text.size(); ++i) valid = is_hex_digit(text[i]);
  if (!valid) return std::unexpected(style_error(fmt::format("The selected {} is invalid.", label)));
  return {};
}

Result<void> validate_font_family(std::string_view text) {
  if (text.empty() || text.size() > 200 || text.find_first_of(std::string_view("\0\n\r;<>{}", 8)) != std::string_view::npos) {
    return std::unexpected(style_error("The selected font family is invalid."));
  }
  return {};
}

Result<void> parse_card_font_size(std::string_view text) {
  if (text.size() < 2 || !text.ends_with("px")) {
    return std::unexpected(style_error("Card font sizes must be expressed in pixels."));
  }
  std::string_view number = text.substr(0, text.size() - 2);
  // from_chars takes no "+", so one leading "+" is stripped by hand; "+-5" then fails below.
  if (number.starts_with('+')) number.remove_prefix(1);
  std::uint16_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (number.empty() || number.front() == '-' || error != std::errc() || end != number.data() + number.size()) {
    return std::unexpected(style_error("The selected card font size is invalid."));
  }
  if (value < 8 || value > 96) return std::unexpected(style_error("Card font sizes must be between 8 and 96 pixels."));
  return {};
}

Result<void> parse_card_line_height(std::string_view text) {
  std::string_view number = text;
  // The float grammar allows one leading sign; from_chars takes "-" only.
  if (number.starts_with('+')) number.remove_prefix(1);
  float value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  const bool parsed = !number.empty() && number.front() != '+' && end == number.data() + number.size() &&
                      (error == std::errc() || error == std::errc::result_out_of_range);
  if (!parsed || (text.starts_with('+') && number.starts_with('-'))) {
    return std::unexpected(style_error("The selected line height is invalid."));
  }
  if (error == std::errc::result_out_of_range || !std::isfinite(value) || value < 0.8f || value > 3.0f) {
    return std::unexpected(style_error("Card line height must be between 0.8 and 3.0."));
  }
  return {};
}

Result<void> validate_link_address(std::string_view href) {
  if (href.empty() || href.size() > 2'000) return std::unexpected(invalid_link_address());
  std::size_t offset = 0;
  while (offset < href.size()) {
    const auto scalar = utf8::decode_next(href, offset);
    if (scalar && is_refused_link_character(*scalar)) return std::unexpected(invalid_link_address());
  }
  std::string lowered(href);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const std::string_view copy = lowered;
  if (copy.starts_with("https://") && has_host_after(href, 8)) return {};
  if (copy.starts_with("http://") && has_host_after(href, 7)) return {};
  if (copy.starts_with("mailto:") && copy.size() > 7) return {};
  if (copy.starts_with("tel:") && copy.size() > 4) return {};
  return std::unexpected(invalid_link_address());
}

Result<std::string> validate_text_mark(const json::Value& mark) {
  const json::Object* object = mark.if_object();
  if (object == nullptr) return fail("invalid_card_document", "Every text formatting mark must be a JSON object.");
  const json::Value* type_value = object->find("type");
  if (type_value == nullptr || !type_value->is_string()) {
    return fail("invalid_card_document", "A text formatting mark is missing its type.");
  }
  const std::string& type = type_value->as_string();
  for (const auto& [key, value] : *object) {
    if (key != "type" && key != "attrs") {
      return fail("invalid_card_document",
                  fmt::format("The text formatting mark contains an unsupported property: {}.", key));
    }
  }
  const MarkType* mark_type = find_mark_type(type);
  if (mark_type == nullptr) {
    return fail("unsupported_card_content", fmt::format("The card contains unsupported text formatting: {}.", type));
  }
  const json::Value* attrs_value = object->find("attrs");
  const json::Object* attrs = nullptr;
  if (attrs_value != nullptr && !attrs_value->is_null()) {
    attrs = attrs_value->if_object();
    if (attrs == nullptr) return fail("invalid_card_document", "Text formatting attributes must be a JSON object.");
    for (const auto& [key, value] : *attrs) {
      if (!allows_attribute(*mark_type, key)) {
        return fail("invalid_card_document",
                    fmt::format("The {} formatting mark contains an unsupported attribute: {}.", type, key));
      }
    }
  }
  Result<void> checked;
  if (type == "highlight" && attrs != nullptr) {
    checked = check_style_text(*attrs, "color", "highlight color", color_rule);
  } else if (type == "textStyle" && attrs != nullptr) {
    checked = check_style_text(*attrs, "fontFamily", "font family", font_family_rule);
    if (checked) checked = check_style_text(*attrs, "fontSize", "font size", font_size_rule);
    if (checked) checked = check_style_text(*attrs, "color", "text color", color_rule);
    if (checked) checked = check_style_text(*attrs, "backgroundColor", "background color", color_rule);
    if (checked) checked = check_style_text(*attrs, "lineHeight", "line height", line_height_rule);
  } else if (type == "link") {
    checked = validate_link_attributes(attrs);
  }
  if (!checked) return std::unexpected(checked.error());
  return type;
}

}  // namespace tamrel::cards
