#include "authoring/mark_question_reply.h"

#include <fmt/format.h>

#include "authoring/card_reply_rules.h"
#include "base/utf8.h"

namespace tamrel {
namespace {

struct MarkQuestionPayload {
  std::string document;
  std::int64_t page = 0;
  std::string marked_words;
};
constexpr auto describe_json(json::For<MarkQuestionPayload>) {
  return json::record<MarkQuestionPayload>("MarkQuestionPayload",
                                           json::required("document", &MarkQuestionPayload::document),
                                           json::required("page", &MarkQuestionPayload::page),
                                           json::required("markedWords", &MarkQuestionPayload::marked_words));
}

}  // namespace

json::Value mark_question_output_schema() {
  json::Object properties;
  properties.insert_or_assign("question", card_text_schema(CardReplyLimits::marked_words_question_characters));
  return closed_object_schema(json::Array{"question"}, std::move(properties));
}

std::string mark_question_system_instruction() {
  return fmt::format(
      "You write one flashcard question for a learner. While reading, the learner marked a passage, and the "
      "card's answer is exactly the marked words. Write a single clear question that those words answer, using "
      "only what they say. Ask about the idea itself, never about the document, the page, the mark or the "
      "learner. Do not repeat the answer's key terms in a way that gives the answer away. Plain text only, no "
      "markup, at most {} characters. Return only the required structured result.",
      CardReplyLimits::marked_words_question_characters);
}

std::string mark_question_user_message(std::string_view document_title, std::int64_t page,
                                       std::string_view marked_words) {
  const MarkQuestionPayload payload{
      std::string(trimmed_prefix(document_title, CardReplyLimits::document_title_characters_sent)), page,
      std::string(trimmed_prefix(marked_words, CardReplyLimits::marked_words_characters_sent))};
  return card_task_user_message("tamrel-learner-mark", json::encode(payload),
                                "Write the question these marked words answer.");
}

Result<std::string> parse_mark_question_reply(json::Value reply) {
  auto candidate = json::decode<MarkQuestionCandidate>(reply, json::command_input_rules);
  if (!candidate) return std::unexpected(CardReplyError::question_off_contract(candidate.error()));
  std::string question = utf8::collapse_white_space(candidate->question);
  if (question.empty() || utf8::count_scalars(question) > CardReplyLimits::marked_words_question_characters) {
    return std::unexpected(CardReplyError::empty_or_overlong_question());
  }
  return question;
}

Result<std::string> parse_mark_question_reply_text(std::string_view reply) {
  auto parsed = json::parse(reply);
  if (!parsed) return std::unexpected(CardReplyError::question_off_contract(parsed.error()));
  return parse_mark_question_reply(std::move(*parsed));
}

std::string encode_mark_question_result(const std::string& question) {
  return json::encode(MarkQuestionCandidate{question});
}

}  // namespace tamrel
