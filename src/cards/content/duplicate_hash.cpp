#include "base/utf8.h"
#include "cards/content/duplicate_hash.h"

#include <cstdint>

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "cards/content/rich_document.h"

namespace tamrel::cards {

std::string duplicate_comparison_text(std::string_view text) {
  const std::string collapsed = utf8::collapse_white_space(text);
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(collapsed.data(), static_cast<int32_t>(collapsed.size())));
  // The root locale applies the language-independent full mapping, final sigma included.
  unicode.toLower(icu::Locale::getRoot());
  std::string lowered;
  unicode.toUTF8String(lowered);
  return lowered;
}

std::string card_duplicate_hash(std::string_view question_comparison, std::string_view answer_comparison) {
  std::uint64_t hash = 14695981039346656037ULL;
  const auto add = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 1099511628211ULL;
  };
  for (char c : question_comparison) add(static_cast<unsigned char>(c));
  add(0xFF);
  for (char c : answer_comparison) add(static_cast<unsigned char>(c));
  return fmt::format("{:016x}", hash);
}

std::string recall_duplicate_hash(std::string_view front_text, std::string_view back_text) {
  return card_duplicate_hash(duplicate_comparison_text(front_text), duplicate_comparison_text(back_text));
}

}  // namespace tamrel::cards
