// The card batch schema: its card limit, its fixed member order (checked against a committed
// golden of the compact text) and where "additionalProperties" and "minItems" stand.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "ai/document_intelligence/schemas/card_batch_schema.h"
#include "base/json/writer.h"

namespace tamrel {
namespace {

// Visits every object of the value, depth first, with the key it stands under ("" at the top).
void for_each_object(const json::Value& value, std::string_view key,
                     const std::function<void(std::string_view, const json::Object&)>& visit) {
  if (const json::Object* object = value.if_object()) {
    visit(key, *object);
    for (const auto& [member, child] : *object) for_each_object(child, member, visit);
  } else if (const json::Array* array = value.if_array()) {
    for (const json::Value& child : *array) for_each_object(child, key, visit);
  }
}

TEST(CardBatchSchema, TheCardLimitIsAtLeastOneAndAtMostSixteen) {
  const std::pair<std::uint64_t, std::uint64_t> cases[] = {{0, 1}, {1, 1}, {16, 16}, {17, 16}, {UINT64_MAX, 16}};
  for (const auto& [limit, expected] : cases) {
    const json::Value schema = card_batch_output_schema(limit);
    const json::Value* cards = schema.find("properties")->find("cards");
    ASSERT_NE(cards, nullptr);
    EXPECT_EQ(json::write(*cards->find("maxItems")), std::to_string(expected)) << limit;
  }
}

TEST(CardBatchSchema, MemberOrderIsFixedAndMatchesTheGolden) {
  const std::string text = json::write(card_batch_output_schema(8));
  EXPECT_EQ(text, json::write(card_batch_output_schema(8)));
  std::ifstream golden(TAMREL_CARD_SCHEMA_GOLDEN, std::ios::binary);
  ASSERT_TRUE(golden) << TAMREL_CARD_SCHEMA_GOLDEN;
  std::stringstream expected;
  expected << golden.rdbuf();
  std::string expected_text = expected.str();
  while (!expected_text.empty() && expected_text.back() == '\n') expected_text.pop_back();
  EXPECT_EQ(text, expected_text);
}

TEST(CardBatchSchema, ClosedObjectsAndMinimumCountsStandOnlyWhereTheContractNeedsThem) {
  const json::Value schema = card_batch_output_schema(16);
  int closed = 0;
  std::vector<std::string> with_minimum;
  for_each_object(schema, "", [&](std::string_view key, const json::Object& object) {
    if (object.find("additionalProperties") != nullptr) ++closed;
    if (object.find("minItems") != nullptr) with_minimum.emplace_back(key);
  });
  EXPECT_EQ(closed, 6);  // the top level and the five card kinds
  EXPECT_EQ(with_minimum, (std::vector<std::string>{"options", "blanks"}));
  const json::Value* one_of = schema.find("properties")->find("cards")->find("items")->find("oneOf");
  ASSERT_NE(one_of, nullptr);
  std::vector<std::string> kinds;
  for (const json::Value& kind : one_of->as_array()) {
    kinds.push_back(*kind.find("properties")->find("type")->find("const")->if_string());
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"basic", "definition", "multiple_choice", "critical_thinking", "cloze"}));
  EXPECT_EQ(json::write(bounded_text_schema(7)), R"({"type":"string","minLength":1,"maxLength":7})");
  EXPECT_EQ(json::write(card_tags_schema()),
            R"({"type":"array","maxItems":32,"items":{"type":"string","minLength":1,"maxLength":64}})");
}

}  // namespace
}  // namespace tamrel
