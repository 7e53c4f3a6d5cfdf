// The rules every interactive question definition meets before it is stored or used: per-kind
// counts, one namespace of item identities, references between items, mask rectangles, and the
// rich fields (each a valid rich card document under its own budgets, together within
// 1,000,000 bytes). Reading from text is strict and never goes through an already parsed
// value, so a member given twice is refused. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "cards/question_definition.h"

namespace tamrel::cards {

// A definition that passed validation with the managed assets it references (every rich
// field's assets and the occlusion image), distinct and ascending by bytes.
struct ValidatedQuestion {
  QuestionDefinition definition;
  std::vector<std::string> asset_ids;
};

// The per-definition state of validation.
struct QuestionValidationContext {
  std::set<std::string> item_ids;
  std::set<std::string> asset_ids;
  std::size_t rich_bytes = 0;
};

// Refuses an identity that is not 32 hexadecimal digits or that the question already uses.
Result<void> check_unique_question_items(QuestionValidationContext& context, std::string_view id);

// One rich field: depth 64 and 100,000 values, a valid rich card document, at most
// min(128,000, 1,000,000 - running total) bytes, and for a required field without assets some
// content. An optional field holding null is none and is skipped by callers.
Result<void> validate_question_rich_field(QuestionValidationContext& context, const json::Value& value, bool required);

// The rules in order; the first failure is answered.
Result<ValidatedQuestion> validate_question_definition(QuestionDefinition definition);

// Reads a definition from its stored text (strictly: unknown, missing or repeated members
// refused, object or array form) and validates it. This is the parser installed behind
// parse_question_definition (card_content_checks.h), which refuses oversize texts first.
Result<QuestionDefinition> read_and_validate_question_definition(std::string_view text);
Result<ValidatedQuestion> parse_validated_question(std::string_view text);

// The stored `question_definition` text of a validated definition.
Result<std::string> encode_validated_question(const QuestionDefinition& definition);

// Installs the real rich-document check and question parser behind the fail-closed seams.
// Called once from each program's wiring before any library is opened, and by test fixtures.
void install_card_content_checks();

}  // namespace tamrel::cards
