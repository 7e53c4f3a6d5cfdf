#include "pdf_backend/single_line_excerpt.h"

#include "base/utf8.h"

namespace tamrel::pdf {
namespace {

// C0 controls other than line feed, DEL and the C1 controls.
bool is_dropped_control(char32_t c) { return (c < 0x20 && c != U'\n') || (c >= 0x7f && c <= 0x9f); }

}  // namespace

std::string single_line_excerpt(std::string_view text, std::size_t limit) {
  std::string line;
  std::size_t kept = 0;
  std::size_t offset = 0;
  while (offset < text.size() && kept < limit) {
    const char32_t c = utf8::decode_next(text, offset).value_or(U'\uFFFD');
    if (is_dropped_control(c)) continue;
    utf8::append_scalar(line, c == U'\n' ? U' ' : c);
    ++kept;
  }
  return line;
}

}  // namespace tamrel::pdf
