// The reader of the provider's structured tutor answer. Its first step decodes the reply as
// ProviderAnswer by the command-input rules; a reply that does not decode is refused with one
// fixed record whatever went wrong, and its decoding message goes nowhere. The tutor's content
// checks of the decoded answer follow that step inside parse_tutor_answer. Nothing is stored or
// logged. Pure functions; any thread.
#pragma once

#include <string_view>

#include "base/command_error.h"
#include "base/json/value.h"
#include "tutor/provider_answer.h"

namespace tamrel {

struct TutorOutputError {
  // "invalid_semantic_content", "The tutor returned an invalid response structure."
  static CommandError invalid_response_structure();
};

Result<ProviderAnswer> parse_tutor_answer(const json::Value& reply);
// The same from the reply's text; text that is not JSON (or nests deeper than 127 levels) gets
// the same refusal.
Result<ProviderAnswer> parse_tutor_answer_text(std::string_view reply);

}  // namespace tamrel
