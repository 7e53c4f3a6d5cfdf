// The checks of stored card content that the note scan at library open relies on:
// validate_card_rich_document (one parsed rich card side) and parse_question_definition (a
// stored interactive question). Their rules belong to card content and card authoring, which
// install them at wiring time. Until a check is installed it refuses, so a library holding such
// content is refused rather than trusted unchecked.
//
// Install at start-up, before any library is opened; the checks may then be called from any
// thread. Installing answers the previous check, so tests can put it back.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/command_error.h"
#include "base/json/value.h"
#include "cards/question_definition.h"

namespace tamrel::cards {

using RichDocumentCheck = Result<void> (*)(const json::Value& document);
using QuestionDefinitionParser = Result<QuestionDefinition> (*)(std::string_view text);

RichDocumentCheck install_rich_document_check(RichDocumentCheck check);
QuestionDefinitionParser install_question_definition_parser(QuestionDefinitionParser parser);

// The installed check's answer; without one, "native_check_unavailable".
Result<void> validate_card_rich_document(const json::Value& document);

// The largest stored question definition, inclusive.
inline constexpr std::size_t kQuestionDefinitionByteBudget = 1'000'000;

// Refuses a text over 1,000,000 bytes ("The question exceeds its byte budget.") before anything
// reads it, then answers the installed parser's result (decoding and validation).
Result<QuestionDefinition> parse_question_definition(std::string_view text);

}  // namespace tamrel::cards
