// Math spans in guide text written in Markdown: \( \), \[ \], $$ $$ and $ $, found outside fenced
// code blocks, indented code lines, lines starting with a tab and inline code spans. This reader
// is separate from the card-text split (formula_source.h): its delimiters and escapes differ.
// Pure; any thread.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tamrel::cards {

struct MathSpan {
  std::size_t outer_start = 0;  // byte offsets into the text
  std::size_t outer_end = 0;
  std::size_t inner_start = 0;
  std::size_t inner_end = 0;
  bool display = false;
  friend bool operator==(const MathSpan&, const MathSpan&) = default;
};

// The spans in text order. An unclosed \(, \[ or $$ ends the scan; an unclosed $ is plain text.
std::vector<MathSpan> find_math_delimiters(std::string_view text);

}  // namespace tamrel::cards
