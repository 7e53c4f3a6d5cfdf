#include "pdf_backend/page_utilities.h"

#include <algorithm>
#include <limits>

#include "base/decimal_text.h"
#include "document_annotations/pdf_text_wrap.h"

namespace tamrel::pdf {
namespace {

bool is_trimmed_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_trimmed_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_trimmed_space(text.back())) text.remove_suffix(1);
  return text;
}


}  // namespace

ByteRange parse_byte_range(std::optional<std::string_view> header, std::uint64_t length) {
  const ByteRange unsatisfiable{ByteRange::Kind::unsatisfiable, 0, 0};
  if (!header) return ByteRange{};
  if (length == 0 || header->find(',') != std::string_view::npos) return unsatisfiable;
  const std::string_view value = trim(*header);
  if (value.size() <= 5 || !value.starts_with("bytes=")) return unsatisfiable;
  const std::string_view rest = value.substr(6);
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos) return unsatisfiable;
  const std::string_view first_part = rest.substr(0, dash);
  const std::string_view last_part = rest.substr(dash + 1);
  if (!first_part.empty()) {
    const auto first = parse_decimal_u64(first_part);
    if (!first || *first >= length) return unsatisfiable;
    std::uint64_t last = *first + std::min(kMaxByteRangeAnswer - 1, length - 1 - *first);  // never overflows
    if (!last_part.empty()) {
      const auto asked = parse_decimal_u64(last_part);
      if (!asked || *asked < *first) return unsatisfiable;
      last = std::min(last, *asked);
    }
    return ByteRange{ByteRange::Kind::range, *first, last};
  }
  const auto suffix = parse_decimal_u64(last_part);
  if (!suffix || *suffix == 0) return unsatisfiable;
  const std::uint64_t count = std::min({*suffix, length, kMaxByteRangeAnswer});
  return ByteRange{ByteRange::Kind::range, length - count, length - 1};
}

TextNoteBox text_note_box(const TextNote& note) {
  const bool topic = note.topic.has_value();
  const auto lines = wrap_pdf_text_lines(note.text, note.width - (topic ? 24 : 4), note.font_size);
  const double count = static_cast<double>(std::max<std::size_t>(lines.size(), 1));
  const double height = note.font_size * count * 1.3 + (topic ? 16 : 4);
  return TextNoteBox{note.x, note.y, note.width, height};
}

}  // namespace tamrel::pdf
