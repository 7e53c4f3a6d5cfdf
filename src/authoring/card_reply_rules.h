// The rules shared by the two small AI card tasks, drafting answer cards from a tutor explanation
// (tutor/answer_cards_reply.h) and drafting the question for a learner's marked words
// (authoring/mark_question_reply.h): one set of limits used alike by the output schemas, the
// system instructions and the reply checks, the white-space normalisation of drafted text, the
// user-message envelope and the refusals of a reply. "Characters" are Unicode scalar values
// throughout. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "base/json/decode_error.h"
#include "base/json/value.h"

namespace tamrel {

struct CardReplyLimits {
  static constexpr std::size_t cards_per_reply = 6;
  static constexpr std::size_t card_question_characters = 300;
  static constexpr std::size_t card_answer_characters = 600;
  static constexpr std::size_t marked_words_question_characters = 300;
  static constexpr std::size_t explanation_characters_sent = 8000;
  static constexpr std::size_t document_title_characters_sent = 200;
  static constexpr std::size_t marked_words_characters_sent = 2000;
  static constexpr std::size_t marked_words_characters_read = 20000;
  static constexpr std::size_t decoding_message_characters = 320;
  // Visible completion budgets that the commands request, in tokens.
  static constexpr std::size_t answer_cards_completion_tokens = 1200;
  static constexpr std::size_t mark_question_completion_tokens = 200;
};

// Pieces of the output schemas, keys in the order they are sent: a string of 1 to
// `max_characters` characters, and an object that takes exactly the listed properties.
json::Value card_text_schema(std::size_t max_characters);
json::Value closed_object_schema(json::Array required, json::Object properties);


// Trims Unicode White_Space from both ends and keeps the first `max_characters` characters.
std::string_view trimmed_prefix(std::string_view text, std::size_t max_characters);

// `<tag>` LF json LF `</tag>` LF LF closing: the user message of a card task.
std::string card_task_user_message(std::string_view tag, std::string_view json_text, std::string_view closing);

// The refusals of a card task's reply, all "ai_document_output_invalid". A decoding failure's
// message is cut to its first 320 characters.
struct CardReplyError {
  static CommandError cards_off_contract(const json::JsonDecodeError& failure);
  static CommandError no_usable_cards();
  static CommandError question_off_contract(const json::JsonDecodeError& failure);
  static CommandError empty_or_overlong_question();
};

}  // namespace tamrel
