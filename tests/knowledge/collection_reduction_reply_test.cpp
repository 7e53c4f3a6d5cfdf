// The collection reduction's decode step: what decodes, the decoding message of each kind of
// fault, and that the reader answers every fault, invalid reply text included, with the one fixed
// refusal.
#include <gtest/gtest.h>

#include <string>

#include "base/json/json.h"
#include "knowledge/collection_reduction.h"
#include "tests/support/parsed_json.h"

namespace tamrel::knowledge {
namespace {

const CommandError kRefusal{"invalid_semantic_content", "Invalid collection synthesis reduction structure."};

TEST(CollectionReductionReply, ValidReductionsDecode) {
  auto empty = validate_collection_reduction(
      testing::parsed_json(R"({"summary":"s","learningObjectives":[],"topicSummaries":[],"relationships":[]})"));
  EXPECT_EQ(empty, (CollectionReduction{"s", {}, {}, {}}));

  auto full = validate_collection_reduction(testing::parsed_json(
      R"({"summary":"s","learningObjectives":["o"],"topicSummaries":[{"topicId":"t1","summary":"ts","supportUnitIds":["u1"]},)"
      R"(["t2","ts2",[]]],"relationships":[{"kind":"prerequisite","topicIds":["t1","t2"],"supportUnitIds":["u1"],"note":"n"},)"
      R"({"kind":{"contrast":null},"topicIds":[],"supportUnitIds":[],"note":""}]})"));
  ASSERT_TRUE(full);
  EXPECT_EQ(full->topic_summaries[1], (ReductionTopicSummary{"t2", "ts2", {}}));
  EXPECT_EQ(full->relationships[0],
            (ReductionRelationship{CollectionRelationshipKind::prerequisite, {"t1", "t2"}, {"u1"}, "n"}));
  EXPECT_EQ(full->relationships[1].kind, CollectionRelationshipKind::contrast);
}

TEST(CollectionReductionReply, FaultsGiveTheirDecodingMessageAndOneFixedRefusal) {
  const std::string head = R"({"summary":"s","learningObjectives":[],"topicSummaries":[],)";
  const std::string relationship = R"("relationships":[{"topicIds":[],"supportUnitIds":[],"note":"n","kind":)";
  struct Case {
    std::string reply;
    std::string message;
  };
  const Case cases[] = {
      {R"({"summary":"s","learningObjectives":[],"topicSummaries":[]})", "missing field `relationships`"},
      {head + relationship + R"("causal"}]})",
       "unknown variant `causal`, expected one of `complementary`, `contrast`, `contradictory`, `prerequisite`"},
      {head + relationship + R"(3}]})", "invalid type: integer `3`, expected string or map"},
      {head + relationship + R"({"contrast":1}}]})", "invalid type: integer `1`, expected unit"},
      {head + relationship + R"({"contrast":null,"contradictory":null}}]})",
       "invalid value: map, expected map with a single key"},
      {R"({"summary":"s","learningObjectives":[],"topicSummaries":[{"topicId":"t","summary":"x","supportUnitIds":[],"topicIds":[]}],"relationships":[]})",
       "unknown field `topicIds`, expected one of `topicId`, `summary`, `supportUnitIds`"},
      {head + R"("relationships":[],"title":"x"})",
       "unknown field `title`, expected one of `summary`, `learningObjectives`, `topicSummaries`, `relationships`"},
      {R"({"summary":null,"learningObjectives":[],"topicSummaries":[],"relationships":[]})",
       "invalid type: unit value, expected a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(testing::command_input_decoding_message<CollectionReduction>(c.reply), c.message);
    EXPECT_EQ(validate_collection_reduction(testing::parsed_json(c.reply)), std::unexpected(kRefusal));
  }
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  for (const std::string& text : {std::string("{"), std::string("nope"), deep}) {
    EXPECT_EQ(validate_collection_reduction_text(text), std::unexpected(kRefusal)) << text.substr(0, 20);
  }
  EXPECT_TRUE(validate_collection_reduction_text(head + R"("relationships":[]})"));
}

}  // namespace
}  // namespace tamrel::knowledge
