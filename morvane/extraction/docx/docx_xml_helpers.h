// Small readers shared by the DOCX part parsers: local names, attribute lookup and integers.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "morvane/core/xml/xml_pull_reader.h"

namespace morvane::docx {

// The name after its prefix ("w:p" -> "p").
inline std::string_view local_name(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The raw value of the first attribute named exactly `name` of the last tag read.
inline std::optional<std::string_view> attribute(const xml::XmlPullReader& reader,
                                                 std::string_view name) {
  for (const auto& attr : reader.attributes()) {
    if (attr.name == name) return attr.value;
  }
  return std::nullopt;
}

// A signed 64-bit decimal with an optional sign; nullopt for anything else.
inline std::optional<std::int64_t> parse_int(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace morvane::docx
