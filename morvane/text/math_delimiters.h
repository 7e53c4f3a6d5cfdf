// Removal of the one pair of delimiters that encloses a formula ("$$ … $$", "\[ … \]" or
// "$ … $"), shared by the extractors and by the derivation's formula merge.
//
// Pure functions; any thread. Results are views into the argument.
#pragma once

#include <string_view>

namespace morvane {

// True when `needle` occurs in `text` at its very start or after a byte that is not a
// backslash; occurrences after a backslash are skipped and the search resumes one byte later.
bool contains_unescaped(std::string_view text, std::string_view needle);

// The trimmed text without one enclosing pair of delimiters, when the inner part holds no
// unescaped delimiter of that pair (the inner part is trimmed again); otherwise the trimmed text.
std::string_view strip_math_delimiters(std::string_view formula);

}  // namespace morvane
