// Cleaning of texts that come from documents and adapters before they are stored or measured:
// `clean_bounded_text` (labels, identities, file names) and `normalize_line_breaks` (extracted
// page text). Neither fails. Input that is not well-formed UTF-8 is read lossily: each byte that
// does not start a well-formed sequence stands for U+FFFD, so the results are always
// well-formed. Pure; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tamrel::document_canonical {

// Drops control characters other than tab and line feed (U+0000..U+0008, U+000B..U+001F,
// U+007F..U+009F), keeps the first `limit` remaining characters (dropped ones do not count),
// then trims White_Space at both ends.
std::string clean_bounded_text(std::string_view text, std::size_t limit);

// The most characters normalize_line_breaks keeps.
inline constexpr std::size_t normalized_text_limit = 200'000;

// Turns CR LF and lone CR into LF; drops control characters other than tab and line feed,
// U+FFFD, private-use characters and noncharacters; keeps the first 200,000 remaining
// characters; trims White_Space at both ends.
std::string normalize_line_breaks(std::string_view text);

// The byte length of normalize_line_breaks(text), measured without building the text.
std::size_t normalized_line_breaks_size(std::string_view text);

}  // namespace tamrel::document_canonical
