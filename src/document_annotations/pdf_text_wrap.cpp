#include "document_annotations/pdf_text_wrap.h"

#include <cmath>
#include <limits>

#include "base/utf8.h"

namespace tamrel {
namespace {

std::size_t characters_per_line(double width, double font_size) {
  const double per_line = std::floor(width / (font_size * 0.55));
  if (!(per_line >= 1)) return 1;  // also NaN
  if (per_line > 1e9) return 1000000000;
  return static_cast<std::size_t>(per_line);
}

void wrap_paragraph(std::string_view paragraph, std::size_t limit, std::vector<std::string>& lines) {
  std::string line;
  std::size_t line_length = 0;
  const auto flush = [&] {
    lines.push_back(std::move(line));
    line.clear();
    line_length = 0;
  };
  std::size_t offset = 0;
  bool any = false;
  while (offset < paragraph.size()) {
    while (offset < paragraph.size() && paragraph[offset] == ' ') ++offset;
    if (offset >= paragraph.size()) break;
    const std::size_t start = offset;
    while (offset < paragraph.size() && paragraph[offset] != ' ') ++offset;
    std::string_view word = paragraph.substr(start, offset - start);
    std::size_t word_length = utf8::count_scalars(word);
    any = true;
    if (line_length > 0 && line_length + 1 + word_length <= limit) {
      line += ' ';
      line += word;
      line_length += 1 + word_length;
      continue;
    }
    if (line_length > 0) flush();
    // A word longer than a line is cut into pieces of a whole line each.
    while (word_length > limit) {
      std::size_t cut = 0;
      for (std::size_t n = 0; n < limit; ++n) utf8::decode_next(word, cut);
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
      word_length -= limit;
    }
    line = std::string(word);
    line_length = word_length;
  }
  if (line_length > 0 || !any) flush();
}

}  // namespace

std::vector<std::string> wrap_pdf_text_lines(std::string_view text, double width, double font_size) {
  std::string expanded;
  for (const char c : text) {
    if (c == '\t') {
      expanded += "    ";
    } else if (c != '\r') {
      expanded += c;
    }
  }
  const std::size_t limit = characters_per_line(width, font_size);
  std::vector<std::string> lines;
  std::string_view rest = expanded;
  while (true) {
    const std::size_t newline = rest.find('\n');
    wrap_paragraph(rest.substr(0, newline), limit, lines);
    if (newline == std::string_view::npos) break;
    rest.remove_prefix(newline + 1);
  }
  return lines;
}

}  // namespace tamrel
