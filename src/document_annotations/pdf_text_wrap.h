// Line wrapping of note text drawn on a PDF page: tabs become four spaces, hard line breaks
// stay, and words wrap at floor(width / (font size × 0.55)) characters per line (at least one),
// a word longer than a line being cut; words on a line are joined by one space. Characters are
// Unicode scalar values. Pure; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

std::vector<std::string> wrap_pdf_text_lines(std::string_view text, double width, double font_size);

}  // namespace tamrel
