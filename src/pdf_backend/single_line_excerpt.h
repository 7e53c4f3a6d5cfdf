// One bounded line from a failure text, for the report lines of the PDF renderer's binding
// ("attempt=… detail=…") and of OCR recovery: control characters other than line feed are
// dropped, at most `limit` characters are kept (300 unless the caller says otherwise), and each
// kept line feed becomes a space. Ill-formed UTF-8 is read as U+FFFD, so the line is always
// well-formed. Pure; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tamrel::pdf {

inline constexpr std::size_t kExcerptMaxCharacters = 300;

std::string single_line_excerpt(std::string_view text, std::size_t limit = kExcerptMaxCharacters);

}  // namespace tamrel::pdf
