#include "document_canonical/text_cleaning.h"

#include <optional>

#include "base/utf8.h"
#include "document_canonical/unicode_text.h"

namespace tamrel::document_canonical {
namespace {

constexpr char32_t replacement_character = 0xFFFD;

bool is_control_other_than_tab_or_line_feed(char32_t c) {
  return (c < 0x20 && c != 0x09 && c != 0x0A) || (c >= 0x7F && c <= 0x9F);
}

bool is_private_use(char32_t c) {
  return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0xFFFFD) || (c >= 0x100000 && c <= 0x10FFFD);
}

bool is_noncharacter(char32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }

bool dropped_by_line_break_normalisation(char32_t c) {
  return is_control_other_than_tab_or_line_feed(c) || c == replacement_character || is_private_use(c) ||
         is_noncharacter(c);
}

std::size_t encoded_length(char32_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c < 0x10000) return 3;
  return 4;
}

char32_t next_scalar(std::string_view text, std::size_t& offset) {
  const auto byte = static_cast<unsigned char>(text[offset]);
  if (byte < 0x80) {
    ++offset;
    return byte;
  }
  return utf8::decode_next(text, offset).value_or(replacement_character);
}

// Feeds `sink` the characters of `text` that `drop` lets through, at most `limit` of them.
// With `unify_line_breaks`, CR LF and lone CR arrive as one LF.
template <class Drop, class Sink>
void walk_kept(std::string_view text, std::size_t limit, bool unify_line_breaks, Drop&& drop, Sink&& sink) {
  std::size_t kept = 0;
  std::size_t offset = 0;
  while (offset < text.size() && kept < limit) {
    char32_t c = next_scalar(text, offset);
    if (unify_line_breaks && c == U'\r') {
      c = U'\n';
      if (offset < text.size() && text[offset] == '\n') ++offset;
    }
    if (drop(c)) continue;
    sink(c);
    ++kept;
  }
}

// Builds the kept text, then trims it.
template <class Drop>
std::string kept_and_trimmed(std::string_view text, std::size_t limit, bool unify_line_breaks, Drop&& drop) {
  std::string out;
  out.reserve(text.size() < limit ? text.size() : limit);
  walk_kept(text, limit, unify_line_breaks, drop, [&](char32_t c) { utf8::append_scalar(out, c); });
  const std::string_view trimmed = utf8::trim_white_space(out);
  if (trimmed.size() == out.size()) return out;
  return std::string(trimmed);
}

}  // namespace

std::string clean_bounded_text(std::string_view text, std::size_t limit) {
  return kept_and_trimmed(text, limit, false, is_control_other_than_tab_or_line_feed);
}

std::string normalize_line_breaks(std::string_view text) {
  return kept_and_trimmed(text, normalized_text_limit, true, dropped_by_line_break_normalisation);
}

std::size_t normalized_line_breaks_size(std::string_view text) {
  std::size_t total = 0;
  std::size_t leading = 0;
  std::size_t trailing = 0;
  bool seen_content = false;
  std::size_t kept = 0;
  std::size_t offset = 0;
  const auto keep = [&](char32_t c, std::size_t length) {
    total += length;
    ++kept;
    if (is_white_space(c)) {
      (seen_content ? trailing : leading) += length;
    } else {
      seen_content = true;
      trailing = 0;
    }
  };
  while (offset < text.size() && kept < normalized_text_limit) {
    // Printable ASCII other than the space is kept as it is and is never white space: the bulk
    // of extracted page text goes through this branch.
    const auto byte = static_cast<unsigned char>(text[offset]);
    if (byte > 0x20 && byte < 0x7F) {
      ++offset;
      ++total;
      ++kept;
      seen_content = true;
      trailing = 0;
      continue;
    }
    char32_t c = next_scalar(text, offset);
    if (c == U'\r') {
      c = U'\n';
      if (offset < text.size() && text[offset] == '\n') ++offset;
    }
    if (!dropped_by_line_break_normalisation(c)) keep(c, encoded_length(c));
  }
  return seen_content ? total - leading - trailing : 0;
}

}  // namespace tamrel::document_canonical
