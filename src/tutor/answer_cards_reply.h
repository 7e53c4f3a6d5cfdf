// The AI task `answer_cards`: from one explanation the tutor gave, the provider drafts one to six
// flashcards. The command `draft_tutor_answer_cards` builds the schema, the system instruction
// and the user message, sends them, parses the reply and encodes the result through these
// functions, in that order. Nothing here stores or logs anything. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "base/json/codec.h"

namespace tamrel {

// The reply records; both refuse unknown keys, require every member and accept the positional
// form. An accepted card of the result holds normalised text.
struct AnswerCardDraft {
  std::string question;
  std::string answer;
  friend bool operator==(const AnswerCardDraft&, const AnswerCardDraft&) = default;
};
constexpr auto describe_json(json::For<AnswerCardDraft>) {
  return json::record<AnswerCardDraft>("AnswerCardDraft", json::required("question", &AnswerCardDraft::question),
                                       json::required("answer", &AnswerCardDraft::answer));
}

struct AnswerCardsCandidate {
  std::vector<AnswerCardDraft> cards;
  friend bool operator==(const AnswerCardsCandidate&, const AnswerCardsCandidate&) = default;
};
constexpr auto describe_json(json::For<AnswerCardsCandidate>) {
  return json::record<AnswerCardsCandidate>("AnswerCardsCandidate",
                                            json::required("cards", &AnswerCardsCandidate::cards));
}

// The JSON schema the request demands of the reply, keys in the order they are sent.
json::Value answer_cards_output_schema();
std::string answer_cards_system_instruction();

// The explanation, trimmed and cut to its first 8000 characters, as `{"explanation":…}` inside
// the `<tamrel-tutor-answer>` envelope. Writing into memory cannot fail, so there is no error case.
std::string answer_cards_user_message(std::string_view explanation);

// The accepted cards in reply order, or "ai_document_output_invalid": a reply that does not decode
// (with the start of the decoding message), or no usable card. Only the first six cards are
// looked at; a card is skipped when its normalised question or answer is empty or too long, or
// its question repeats, byte for byte, the question of a card already accepted.
Result<std::vector<AnswerCardDraft>> parse_answer_cards_reply(json::Value reply);
// The same from the reply's text; text that is not JSON (or nests deeper than 127 levels) is
// refused like a reply that does not decode, with the reader's message.
Result<std::vector<AnswerCardDraft>> parse_answer_cards_reply_text(std::string_view reply);

// `{"cards":[{"question":…,"answer":…},…]}`, compact.
std::string encode_answer_cards_result(const std::vector<AnswerCardDraft>& cards);

}  // namespace tamrel
