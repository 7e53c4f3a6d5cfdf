// The words of a learner's mark, read from the mark's stored payload: the loader of
// `draft_mark_question` (which refuses a mark whose words are empty) and the linking of a card's
// note to a mark read them through here. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace tamrel {

// The payload's member `text`, trimmed of Unicode White_Space and cut to its first 20000
// characters. Never fails: a payload that is not a JSON object with a string `text` has no words.
std::string annotation_marked_words(std::string_view payload_json);

}  // namespace tamrel
