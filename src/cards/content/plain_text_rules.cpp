#include "cards/content/plain_text_rules.h"

#include <limits>

#include <fmt/format.h>

#include "base/utf8.h"

namespace tamrel::cards {

bool is_plain_text(std::string_view text) {
  std::size_t offset = 0;
  while (offset < text.size()) {
    const auto scalar = utf8::decode_next(text, offset);
    if (!scalar) continue;
    if (*scalar < 0x20 || (*scalar >= 0x7F && *scalar <= 0x9F)) return false;
  }
  return true;
}

std::optional<std::int64_t> json_integer(const json::Value& value) {
  if (value.kind() == json::Value::Kind::Signed) return value.as_i64();
  if (value.kind() == json::Value::Kind::Unsigned &&
      value.as_u64() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return static_cast<std::int64_t>(value.as_u64());
  }
  return std::nullopt;
}

Result<void> validate_bounded_plain_text(const json::Value* value, std::size_t max_characters, std::string_view label) {
  if (value == nullptr || value->is_null()) return {};
  const std::string* text = value->if_string();
  if (text == nullptr) return fail("invalid_card_document", fmt::format("The {} must be text.", label));
  if (utf8::count_scalars(*text) > max_characters || !is_plain_text(*text)) {
    return fail("invalid_card_document", fmt::format("The {} is invalid.", label));
  }
  return {};
}

}  // namespace tamrel::cards
