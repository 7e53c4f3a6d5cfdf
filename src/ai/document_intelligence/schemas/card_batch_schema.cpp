#include "ai/document_intelligence/schemas/card_batch_schema.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tamrel {
namespace {

constexpr std::uint64_t kCardTextLength = 50'000;
constexpr std::uint64_t kKeyIdeaLength = 200;
constexpr std::uint64_t kMaxKeyIdeas = 24;
constexpr std::uint64_t kTagLength = 64;
constexpr std::uint64_t kMaxTags = 32;
constexpr std::uint64_t kBlankLength = 160;
constexpr std::uint64_t kMaxBlanks = 4;

json::Value array_of(json::Array items) { return json::Value(std::move(items)); }

// {"type":"array", ["minItems":min,] "maxItems":max, "items":items}
json::Value array_schema(std::optional<std::uint64_t> min_items, std::uint64_t max_items, json::Value items) {
  json::Object schema;
  schema.insert_or_assign("type", "array");
  if (min_items) schema.insert_or_assign("minItems", json::Value::from_u64(*min_items));
  schema.insert_or_assign("maxItems", json::Value::from_u64(max_items));
  schema.insert_or_assign("items", std::move(items));
  return json::Value(std::move(schema));
}

// One card kind: "type" const, the kind's own members (each a schema), then "tags".
json::Value card_kind(std::string_view kind, std::initializer_list<std::string_view> required,
                      std::vector<std::pair<std::string_view, json::Value>> members) {
  json::Array required_names;
  for (std::string_view name : required) required_names.emplace_back(name);
  json::Object properties;
  properties.insert_or_assign("type", json::Value(json::Object{{"const", json::Value(kind)}}));
  for (auto& [name, schema] : members) properties.insert_or_assign(std::string(name), std::move(schema));
  properties.insert_or_assign("tags", card_tags_schema());

  json::Object object;
  object.insert_or_assign("type", "object");
  object.insert_or_assign("additionalProperties", false);
  object.insert_or_assign("required", array_of(std::move(required_names)));
  object.insert_or_assign("properties", json::Value(std::move(properties)));
  return json::Value(std::move(object));
}

json::Value card_text() { return bounded_text_schema(kCardTextLength); }

}  // namespace

json::Value bounded_text_schema(std::uint64_t max_length) {
  json::Object schema;
  schema.insert_or_assign("type", "string");
  schema.insert_or_assign("minLength", json::Value::from_u64(1));
  schema.insert_or_assign("maxLength", json::Value::from_u64(max_length));
  return json::Value(std::move(schema));
}

json::Value card_tags_schema() { return array_schema(std::nullopt, kMaxTags, bounded_text_schema(kTagLength)); }

json::Value card_batch_output_schema(std::uint64_t card_limit) {
  const std::uint64_t effective_limit = card_limit == 0 ? 1 : std::min(card_limit, kMaxCardsPerBatch);

  json::Object correct_index;
  correct_index.insert_or_assign("type", "integer");
  correct_index.insert_or_assign("minimum", json::Value::from_u64(0));
  correct_index.insert_or_assign("maximum", json::Value::from_u64(3));
  json::Object cloze_mode;
  cloze_mode.insert_or_assign("type", "string");
  cloze_mode.insert_or_assign("enum", array_of({json::Value("one_at_a_time"), json::Value("all_together")}));

  json::Array kinds;
  kinds.push_back(card_kind("basic", {"type", "front", "back"}, {{"front", card_text()}, {"back", card_text()}}));
  kinds.push_back(card_kind("definition", {"type", "term", "definition"},
                            {{"term", card_text()}, {"definition", card_text()}}));
  kinds.push_back(card_kind("multiple_choice", {"type", "question", "options", "correctIndex", "explanation"},
                            {{"question", card_text()},
                             {"options", array_schema(4, 4, card_text())},
                             {"correctIndex", json::Value(std::move(correct_index))},
                             {"explanation", card_text()}}));
  kinds.push_back(card_kind("critical_thinking", {"type", "prompt", "answer"},
                            {{"prompt", card_text()}, {"answer", card_text()}}));
  kinds.push_back(card_kind("cloze", {"type", "text", "blanks"},
                            {{"text", card_text()},
                             {"blanks", array_schema(1, kMaxBlanks, bounded_text_schema(kBlankLength))},
                             {"mode", json::Value(std::move(cloze_mode))}}));

  json::Object properties;
  properties.insert_or_assign("keyIdeas", array_schema(std::nullopt, kMaxKeyIdeas, bounded_text_schema(kKeyIdeaLength)));
  properties.insert_or_assign(
      "cards", array_schema(std::nullopt, effective_limit, json::Value(json::Object{{"oneOf", array_of(std::move(kinds))}})));

  json::Object schema;
  schema.insert_or_assign("type", "object");
  schema.insert_or_assign("additionalProperties", false);
  schema.insert_or_assign("required", array_of({json::Value("keyIdeas"), json::Value("cards")}));
  schema.insert_or_assign("properties", json::Value(std::move(properties)));
  return json::Value(std::move(schema));
}

}  // namespace tamrel
