// Fill-in-the-blank markers: the syntax "{{cN::hidden text}}" (N from 1 to 10,000, leading zeros
// allowed, markers sharing a number form one group), its one-pass parser, and the prompt and
// answer texts of one review with every group hidden or one group hidden. Pure; any thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"

namespace tamrel::cards {

inline constexpr std::size_t kClozeTextMaxCharacters = 200'000;
// "[…]" with U+2026.
inline constexpr std::string_view kClozePlaceholder = "[\u2026]";

struct ClozeSegment {
  bool blank = false;
  std::uint32_t number = 0;  // blanks only
  std::string text;          // plain text as written, or the trimmed hidden text
  friend bool operator==(const ClozeSegment&, const ClozeSegment&) = default;
};

struct ParsedCloze {
  std::vector<ClozeSegment> segments;
  std::vector<std::uint32_t> blank_numbers;  // distinct, ascending
  std::string complete_statement;
  std::map<std::uint32_t, std::vector<std::string>> hidden_texts;  // per number, text order
};

Result<ParsedCloze> parse_cloze_markers(std::string_view text);

// `selected` set: only that group is hidden; otherwise every group is.
std::string render_cloze_prompt_text(const std::vector<ClozeSegment>& segments, std::optional<std::uint32_t> selected);
std::string render_cloze_answer_text(const ParsedCloze& parsed, std::optional<std::uint32_t> selected);

}  // namespace tamrel::cards
