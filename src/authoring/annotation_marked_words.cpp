#include "authoring/annotation_marked_words.h"

#include "authoring/card_reply_rules.h"
#include "base/json/json.h"

namespace tamrel {

std::string annotation_marked_words(std::string_view payload_json) {
  const auto payload = json::parse(payload_json);
  if (!payload || !payload->is_object()) return {};
  const json::Value* text = payload->as_object().find("text");
  if (text == nullptr || !text->is_string()) return {};
  return std::string(trimmed_prefix(text->as_string(), CardReplyLimits::marked_words_characters_read));
}

}  // namespace tamrel
