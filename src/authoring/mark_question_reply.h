// The AI task `mark_question`: the learner marked a passage while reading, the marked words become
// a card's answer, and the provider drafts the one question those words answer. The command
// `draft_mark_question` builds the schema, the system instruction and the user message, sends
// them, parses the reply and encodes the result through these functions, in that order. Nothing
// here stores or logs anything. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "base/json/codec.h"

namespace tamrel {

// The reply record; refuses unknown keys, accepts the positional form.
struct MarkQuestionCandidate {
  std::string question;
  friend bool operator==(const MarkQuestionCandidate&, const MarkQuestionCandidate&) = default;
};
constexpr auto describe_json(json::For<MarkQuestionCandidate>) {
  return json::record<MarkQuestionCandidate>("MarkQuestionCandidate",
                                             json::required("question", &MarkQuestionCandidate::question));
}

// The JSON schema the request demands of the reply, keys in the order they are sent.
json::Value mark_question_output_schema();
std::string mark_question_system_instruction();

// The document's title (trimmed, first 200 characters), the page number as given and the marked
// words (trimmed, first 2000 characters) as `{"document":…,"page":…,"markedWords":…}` inside the
// `<tamrel-learner-mark>` envelope. Writing into memory cannot fail, so there is no error case.
std::string mark_question_user_message(std::string_view document_title, std::int64_t page,
                                       std::string_view marked_words);

// The normalised question, or "ai_document_output_invalid": a reply that does not decode (with the
// start of the decoding message), or a question empty after normalising or longer than 300
// characters.
Result<std::string> parse_mark_question_reply(json::Value reply);
// The same from the reply's text; text that is not JSON (or nests deeper than 127 levels) is
// refused like a reply that does not decode, with the reader's message.
Result<std::string> parse_mark_question_reply_text(std::string_view reply);

// `{"question":…}`, compact.
std::string encode_mark_question_result(const std::string& question);

}  // namespace tamrel
