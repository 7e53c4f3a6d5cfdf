#include "morvane/text/split_and_join.h"

#include "base/utf8.h"

namespace morvane {

std::vector<std::string> split_trimmed(std::string_view text, char32_t separator) {
  std::string encoded;
  tamrel::utf8::append_scalar(encoded, separator);
  std::vector<std::string> segments;
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t at = text.find(encoded, from);
    if (at == std::string_view::npos) at = text.size();
    const std::string_view segment = tamrel::utf8::trim_white_space(text.substr(from, at - from));
    if (!segment.empty()) segments.emplace_back(segment);
    from = at + encoded.size();
  }
  return segments;
}

std::string concat_string_values(const std::vector<tamrel::json::Value>& values) {
  std::string out;
  for (const auto& value : values) {
    if (const auto* text = value.if_string()) out.append(*text);
  }
  return out;
}

}  // namespace morvane
