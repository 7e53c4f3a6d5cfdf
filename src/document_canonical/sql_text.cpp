#include "document_canonical/sql_text.h"

#include <unicode/uchar.h>

#include "base/utf8.h"

namespace tamrel::document_canonical {
namespace {

constexpr std::size_t max_word_characters = 64;
constexpr std::size_t max_words = 20;

bool is_word_character(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  }
  const auto code_point = static_cast<UChar32>(c);
  if (u_isUAlphabetic(code_point)) return true;
  const auto category = u_charType(code_point);
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

void append_double_quoted(std::string& out, std::string_view word) {
  out.push_back('"');
  for (const char c : word) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace

std::string close_sentence(std::string text) {
  if (!text.empty() && (text.back() == '.' || text.back() == '!' || text.back() == '?')) return text;
  text.push_back('.');
  return text;
}

std::vector<std::string> quote_sql_identifiers(std::span<const std::string> names) {
  std::vector<std::string> quoted;
  quoted.reserve(names.size());
  for (const std::string& name : names) {
    std::string identifier;
    identifier.reserve(name.size() + 2);
    append_double_quoted(identifier, name);
    quoted.push_back(std::move(identifier));
  }
  return quoted;
}

std::optional<std::string> fts_match_expression(std::string_view search_text) {
  std::string expression;
  std::size_t words = 0;
  std::size_t word_start = 0;
  std::size_t word_characters = 0;
  const auto close_word = [&](std::size_t end) {
    if (word_characters == 0) return;
    if (words > 0) expression.append(" AND ");
    append_double_quoted(expression, search_text.substr(word_start, end - word_start));
    ++words;
    word_characters = 0;
  };
  std::size_t offset = 0;
  while (offset < search_text.size() && words < max_words) {
    const std::size_t start = offset;
    const std::optional<char32_t> c = utf8::decode_next(search_text, offset);
    if (!c || !is_word_character(*c)) {
      close_word(start);
      continue;
    }
    if (word_characters == 0) word_start = start;
    ++word_characters;
    if (word_characters == max_word_characters) close_word(offset);
  }
  if (words < max_words) close_word(offset);
  if (words == 0) return std::nullopt;
  return expression;
}

}  // namespace tamrel::document_canonical
