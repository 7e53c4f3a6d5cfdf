#include "tutor/answer_cards_reply.h"

#include <algorithm>

#include <fmt/format.h>

#include "authoring/card_reply_rules.h"
#include "base/utf8.h"

namespace tamrel {
namespace {

struct AnswerCardsPayload {
  std::string explanation;
};
constexpr auto describe_json(json::For<AnswerCardsPayload>) {
  return json::record<AnswerCardsPayload>("AnswerCardsPayload",
                                          json::required("explanation", &AnswerCardsPayload::explanation));
}

bool usable(const AnswerCardDraft& card) {
  return !card.question.empty() && !card.answer.empty() &&
         utf8::count_scalars(card.question) <= CardReplyLimits::card_question_characters &&
         utf8::count_scalars(card.answer) <= CardReplyLimits::card_answer_characters;
}

}  // namespace

json::Value answer_cards_output_schema() {
  json::Object card_properties;
  card_properties.insert_or_assign("question", card_text_schema(CardReplyLimits::card_question_characters));
  card_properties.insert_or_assign("answer", card_text_schema(CardReplyLimits::card_answer_characters));
  json::Object cards;
  cards.insert_or_assign("type", "array");
  cards.insert_or_assign("minItems", json::Value::from_u64(1));
  cards.insert_or_assign("maxItems", json::Value::from_u64(CardReplyLimits::cards_per_reply));
  cards.insert_or_assign("items", closed_object_schema(json::Array{"question", "answer"}, std::move(card_properties)));
  json::Object properties;
  properties.insert_or_assign("cards", std::move(cards));
  return closed_object_schema(json::Array{"cards"}, std::move(properties));
}

std::string answer_cards_system_instruction() {
  return fmt::format(
      "You write flashcards for a learner from one explanation their tutor gave. Write between one and {} "
      "cards, fewer when the explanation holds less, each testing one idea the explanation actually teaches. A "
      "question asks about the idea itself, never about the explanation, the tutor or the learner, and does not "
      "give its answer away. An answer is short and complete on its own, using only what the explanation says. "
      "Write chemical formulas and math as plain text a card can show, such as HCO3- or x^2. Plain text only, no "
      "markup; a question at most {} characters and an answer at most {}. Return only the required structured "
      "result.",
      CardReplyLimits::cards_per_reply, CardReplyLimits::card_question_characters,
      CardReplyLimits::card_answer_characters);
}

std::string answer_cards_user_message(std::string_view explanation) {
  const AnswerCardsPayload payload{
      std::string(trimmed_prefix(explanation, CardReplyLimits::explanation_characters_sent))};
  return card_task_user_message("tamrel-tutor-answer", json::encode(payload),
                                "Write the flashcards this explanation teaches.");
}

Result<std::vector<AnswerCardDraft>> parse_answer_cards_reply(json::Value reply) {
  auto candidate = json::decode<AnswerCardsCandidate>(reply, json::command_input_rules);
  if (!candidate) return std::unexpected(CardReplyError::cards_off_contract(candidate.error()));
  const std::size_t looked_at = std::min(candidate->cards.size(), CardReplyLimits::cards_per_reply);
  std::vector<AnswerCardDraft> accepted;
  for (std::size_t i = 0; i < looked_at; ++i) {
    AnswerCardDraft card{utf8::collapse_white_space(candidate->cards[i].question),
                         utf8::collapse_white_space(candidate->cards[i].answer)};
    if (!usable(card)) continue;
    const bool repeated = std::any_of(accepted.begin(), accepted.end(),
                                      [&](const AnswerCardDraft& kept) { return kept.question == card.question; });
    if (repeated) continue;
    accepted.push_back(std::move(card));
  }
  if (accepted.empty()) return std::unexpected(CardReplyError::no_usable_cards());
  return accepted;
}

Result<std::vector<AnswerCardDraft>> parse_answer_cards_reply_text(std::string_view reply) {
  auto parsed = json::parse(reply);
  if (!parsed) return std::unexpected(CardReplyError::cards_off_contract(parsed.error()));
  return parse_answer_cards_reply(std::move(*parsed));
}

std::string encode_answer_cards_result(const std::vector<AnswerCardDraft>& cards) {
  std::string out;
  out.append("{\"cards\":");
  json::encode_into(out, cards);
  out.push_back('}');
  return out;
}

}  // namespace tamrel
