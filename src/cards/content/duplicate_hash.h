// The duplicate hash of recall notes: comparison texts (white space collapsed, full Unicode
// lowercase with the final-sigma rule) and the 64-bit FNV-1a hash of the question comparison
// text, one 0xFF byte and the answer comparison text, as 16 lowercase hexadecimal digits.
// Duplicate lookups, deck packages and generated content keys compare it. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace tamrel::cards {

std::string duplicate_comparison_text(std::string_view text);

// The hash of two comparison texts.
std::string card_duplicate_hash(std::string_view question_comparison, std::string_view answer_comparison);

// The hash of a recall note's stored texts (their comparison texts first).
std::string recall_duplicate_hash(std::string_view front_text, std::string_view back_text);

}  // namespace tamrel::cards
