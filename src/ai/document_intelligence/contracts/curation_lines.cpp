#include "ai/document_intelligence/contracts/curation_lines.h"

#include <string_view>

#include <fmt/format.h>

#include "base/json/writer.h"
#include "base/utf8.h"

namespace tamrel {
namespace {

constexpr std::size_t kQuestionCharacters = 6'000;
constexpr std::size_t kPromptCharacters = 800;
constexpr std::size_t kAnswerCharacters = 800;
constexpr std::size_t kTagsCharacters = 300;
constexpr std::size_t kMaxTags = 8;

// The text of a member that holds a string; empty for an absent member or any other value.
std::string_view string_member(const json::Value* value) {
  const std::string* text = value == nullptr ? nullptr : value->if_string();
  return text == nullptr ? std::string_view{} : std::string_view(*text);
}

}  // namespace

std::string curation_candidate_line(std::uint64_t position, const json::Value& card) {
  // Value::find answers nothing for a card that is not an object, so every lookup misses then.
  const json::Value* type_value = card.find("type");
  const std::string* type = type_value == nullptr ? nullptr : type_value->if_string();
  if (type != nullptr && *type == "interactive") {
    const json::Value* question = card.find("question");
    const std::string text = question == nullptr ? std::string("null") : json::write(*question);
    return fmt::format("{}. type=interactive; question={}", position,
                       utf8::prefix_scalars(text, kQuestionCharacters));
  }

  // A "front" that exists decides the prompt even when it is not a string.
  const json::Value* front = card.find("front");
  const json::Value* prompt = front != nullptr ? front : card.find("text");
  std::string tags;
  if (const json::Value* tag_list = card.find("tags"); tag_list != nullptr && tag_list->is_array()) {
    std::size_t taken = 0;
    for (const json::Value& tag : tag_list->as_array()) {
      const std::string* text = tag.if_string();
      if (text == nullptr) continue;
      if (taken == kMaxTags) break;
      if (taken > 0) tags.append(", ");
      tags.append(*text);
      ++taken;
    }
  }
  return fmt::format("{}. type={}; prompt={}; answer={}; tags={}", position,
                     type == nullptr ? std::string_view("unknown") : std::string_view(*type),
                     utf8::prefix_scalars(string_member(prompt), kPromptCharacters),
                     utf8::prefix_scalars(string_member(card.find("back")), kAnswerCharacters),
                     utf8::prefix_scalars(tags, kTagsCharacters));
}

}  // namespace tamrel
