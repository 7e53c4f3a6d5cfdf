// The two sides of a recall note (basic or fill-in-the-blank), checked together before a note
// is stored: the general rich-document checks of each side, a text and size limit per side,
// non-empty sides, and answer checklists, which are copied from the question side (unchecked)
// to the answer side (at least one box ticked). Derives what callers store beside the sides:
// canonical compact JSON, plain texts and the managed assets each side references.
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "base/json/value.h"

namespace tamrel::cards {

inline constexpr std::size_t kCardSideTextMaxCharacters = 200'000;

struct CardSides {
  std::string question_json;  // compact, atoms kept
  std::string answer_json;
  std::string question_text;  // derived from the projection
  std::string answer_text;
  std::vector<std::string> question_assets;  // image, audio and video; ascending, distinct
  std::vector<std::string> answer_assets;
  friend bool operator==(const CardSides&, const CardSides&) = default;
};

// `question_text` and `answer_text` are the caller's texts, only held to the per-side limit;
// the result carries texts derived afresh from the documents.
Result<CardSides> validate_card_sides(const json::Value& question, const json::Value& answer,
                                      std::string_view question_text, std::string_view answer_text);

// The plain text of one side's projection: hard breaks and blocks end lines, table cells are
// joined by TAB, checklist items start with "[x] " or "[ ] ", line ends and both text ends
// trimmed. `label` is "question" or "answer".
Result<std::string> side_plain_text(const json::Value& projection, std::string_view label);

// Answer checklists pair by position with the same item identities; none ticked on the question
// side, at least one on the answer side.
Result<void> validate_answer_checklists(const json::Value& question, const json::Value& answer);

}  // namespace tamrel::cards
