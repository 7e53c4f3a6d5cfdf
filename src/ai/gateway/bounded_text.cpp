#include "ai/gateway/bounded_text.h"

#include "base/utf8.h"

namespace tamrel {

std::optional<std::string> bounded_visible_str(std::string_view text, std::size_t max_chars) {
  if (!utf8::is_valid(text)) return std::nullopt;
  const std::string_view trimmed = utf8::trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  std::size_t offset = 0;
  while (const auto scalar = utf8::decode_next(trimmed, offset)) {
    if (*scalar < 0x20 || (*scalar >= 0x7F && *scalar <= 0x9F)) return std::nullopt;
  }
  return std::string(utf8::prefix_scalars(trimmed, max_chars));
}

std::optional<std::string> bounded_visible_text(const json::Value* value, std::size_t max_chars) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return bounded_visible_str(value->as_string(), max_chars);
}

}  // namespace tamrel
