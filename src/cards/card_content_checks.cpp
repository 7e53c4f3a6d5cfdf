#include "cards/card_content_checks.h"

#include <atomic>

#include "cards/question_errors.h"

namespace tamrel::cards {
namespace {

std::atomic<RichDocumentCheck> installed_rich_document_check{nullptr};
std::atomic<QuestionDefinitionParser> installed_question_definition_parser{nullptr};

}  // namespace

RichDocumentCheck install_rich_document_check(RichDocumentCheck check) {
  return installed_rich_document_check.exchange(check);
}

QuestionDefinitionParser install_question_definition_parser(QuestionDefinitionParser parser) {
  return installed_question_definition_parser.exchange(parser);
}

Result<void> validate_card_rich_document(const json::Value& document) {
  const RichDocumentCheck check = installed_rich_document_check.load();
  if (check == nullptr) return std::unexpected(card_content_check_unavailable());
  return check(document);
}

Result<QuestionDefinition> parse_question_definition(std::string_view text) {
  if (text.size() > kQuestionDefinitionByteBudget) {
    return std::unexpected(QuestionError::definition_exceeds_budget());
  }
  const QuestionDefinitionParser parser = installed_question_definition_parser.load();
  if (parser == nullptr) return std::unexpected(card_content_check_unavailable());
  return parser(text);
}

}  // namespace tamrel::cards
