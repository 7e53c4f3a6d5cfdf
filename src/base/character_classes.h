// Unicode character classes shared by every routine that counts or splits text by character
// kind (PDF words, reliability counters, superscript folding), so they all agree on what a
// letter, a digit or white space is. Backed by ICU's property tables; ASCII is answered inline.
// Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace tamrel::unicode {

// The White_Space property (U+0009..U+000D, U+0020, U+0085, U+00A0, U+2028, U+3000, ...).
bool is_white_space(char32_t c);

// The Alphabetic property.
bool is_alphabetic(char32_t c);

// Numeric characters: the general categories Nd, Nl and No.
bool is_numeric(char32_t c);

// Alphabetic or numeric.
inline bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

// The full Unicode lower-case mapping of `text` (locale independent), appended to `out`.
// Ill-formed input bytes become U+FFFD.
void append_lower_case(std::string& out, std::string_view text);
std::string lower_case(std::string_view text);

}  // namespace tamrel::unicode
