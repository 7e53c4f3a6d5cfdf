// Text formatting marks of rich card documents: the ten mark types a "text" node may carry and
// the check of one mark with its attribute values (colours, font family and size, line height,
// link address and target). The node check refuses repeated mark types and subscript together
// with superscript. Numbers are read without locale. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

#include "base/command_error.h"
#include "base/json/value.h"

namespace tamrel::cards {

// The mark's type, or the first refusal.
Result<std::string> validate_text_mark(const json::Value& mark);

// "#" followed by six hexadecimal digits; else "The selected {label} is invalid.".
Result<void> validate_card_color(std::string_view text, std::string_view label);
// 1 to 200 bytes without NUL, LF, CR, ";", "<", ">", "{", "}".
Result<void> validate_font_family(std::string_view text);
// "+"? digits "px", read as an unsigned 16-bit number, then 8 to 96.
Result<void> parse_card_font_size(std::string_view text);
// A 32-bit float, finite, 0.8 to 3.0 compared in 32-bit precision.
Result<void> parse_card_line_height(std::string_view text);
// http(s) with a host, or mailto:/tel: with something after; no white space or controls;
// at most 2,000 bytes.
Result<void> validate_link_address(std::string_view href);

}  // namespace tamrel::cards
