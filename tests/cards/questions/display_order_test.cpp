#include "cards/questions/display_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/codec.h"
#include "base/json/writer.h"
#include "cards/question_grading.h"
#include "tests/cards/questions/question_test_support.h"

namespace tamrel::cards {
namespace {

using namespace testing;

std::vector<std::pair<std::string, std::string>> items(std::size_t count) {
  std::vector<std::pair<std::string, std::string>> list;
  for (std::size_t i = 0; i < count; ++i) list.emplace_back(id_number(i + 1), "item " + std::to_string(i));
  return list;
}

TEST(QuestionDisplayOrder, SeededShuffleIsStableAndNeverGivesTheAnswerAway) {
  const QuestionDefinition ordered = validated(ordering(items(5))).definition;
  EXPECT_EQ(shuffle_question_items_and_targets(ordered, "seed"), shuffle_question_items_and_targets(ordered, "seed"));
  for (int seed = 0; seed < 200; ++seed) {
    for (std::size_t count : {2u, 3u}) {
      const QuestionDefinition ordering_question = validated(ordering(items(count))).definition;
      const DisplayOrder order = shuffle_question_items_and_targets(ordering_question, std::to_string(seed));
      std::vector<std::string> stored;
      for (const auto& [id, text] : items(count)) stored.push_back(id);
      EXPECT_NE(order.item_ids, stored) << seed;
      EXPECT_TRUE(order.target_ids.empty());

      const auto lefts = items(count);
      std::vector<std::pair<std::string, std::string>> rights;
      for (std::size_t i = 0; i < count; ++i) rights.emplace_back(id_number(100 + i), "right " + std::to_string(i));
      const QuestionDefinition match = validated(matching(lefts, rights)).definition;
      const DisplayOrder shown = shuffle_question_items_and_targets(match, std::to_string(seed));
      bool lined_up = true;
      for (std::size_t i = 0; i < count; ++i) {
        const std::size_t pair = std::stoul(shown.item_ids[i]) - 1;
        lined_up = lined_up && shown.target_ids[i] == rights[pair].first;
      }
      EXPECT_FALSE(lined_up) << seed;
      EXPECT_TRUE(validate_question_display_order(match, shown).has_value());
    }
  }
}

TEST(QuestionDisplayOrder, SortKeysFollowTheSeededHash) {
  // Keys are SHA-256 of seed, 0, "items", 0, id: recomputing them orders the ids the same way.
  const QuestionDefinition question =
      validated(single_choice({{id_of('a'), "4"}, {id_of('b'), "5"}}, id_of('a'))).definition;
  const DisplayOrder order = shuffle_question_items_and_targets(question, "tamrel-author-preview-v1");
  EXPECT_EQ(order.item_ids, (std::vector<std::string>{id_of('b'), id_of('a')}));
}

TEST(QuestionDisplayOrder, ChecksAndDisplayedForm) {
  const QuestionDefinition true_false =
      validated(R"J({"schemaVersion":1,"question":{"kind":"true_false","statement":)J" + doc("s") + R"J(,"correct":true}})J")
          .definition;
  EXPECT_EQ(outcome(validate_question_display_order(true_false, {{id_of('a')}, {}})),
            "invalid_question|A displayed order must contain every item exactly once.");
  const QuestionDefinition match =
      validated(matching({{id_of('1'), "a"}, {id_of('2'), "b"}}, {{id_of('3'), "c"}, {id_of('4'), "d"}})).definition;
  EXPECT_EQ(outcome(validate_question_display_order(match, {{id_of('3'), id_of('4')}, {id_of('3'), id_of('4')}})),
            "invalid_question|Question references must be unique and identify available items.");
  EXPECT_EQ(outcome(validate_question_display_order(match, {{id_of('1'), id_of('1')}, {id_of('3'), id_of('4')}})),
            "invalid_question|Question references must be unique and identify available items.");

  const QuestionDefinition choice = validated(R"J({"schemaVersion":1,"question":{"kind":"single_choice","prompt":)J" +
                                              doc("Q") + R"J(,"options":[{"id":")J" + id_of('a') + R"J(","content":)J" +
                                              doc("x") + R"J(,"rationale":)J" + doc("secret") + R"J(},{"id":")J" +
                                              id_of('b') + R"J(","content":)J" + doc("y") + R"J(}],"correctOptionId":")J" +
                                              id_of('a') + R"J(","explanation":)J" + doc("secret") + "}}")
                                        .definition;
  auto shown = displayed_question(choice, {{id_of('b'), id_of('a')}, {}});
  ASSERT_TRUE(shown) << outcome(shown);
  EXPECT_EQ(json::write(*shown), R"J({"kind":"single_choice","prompt":)J" + doc("Q") + R"J(,"options":[{"id":")J" +
                                     id_of('b') + R"J(","content":)J" + doc("y") + R"J(},{"id":")J" + id_of('a') +
                                     R"J(","content":)J" + doc("x") + "}]}");
  const QuestionDefinition occlusion =
      validated(R"J({"schemaVersion":1,"question":{"kind":"image_occlusion","imageAssetId":")J" + id_of('f') +
                R"J(","masks":[{"id":")J" + id_of('1') + R"J(","rect":[0,0,0.5,0.5]}],"questions":[{"id":")J" +
                id_of('2') + R"J(","prompt":)J" + doc("p") + R"J(,"answer":)J" + doc("a") + R"J(,"maskIds":[")J" +
                id_of('1') + R"J("],"mode":"hide_target"}]}})J")
          .definition;
  EXPECT_EQ(outcome(displayed_question(occlusion, {})),
            "question_image_not_prepared|Prepare a managed masked image before displaying this question.");
}

TEST(QuestionGradingRules, ResponsesAgainstValidatedQuestions) {
  const QuestionDefinition choice = validated(single_choice({{id_of('a'), "x"}, {id_of('b'), "y"}}, id_of('a'))).definition;
  auto correct = evaluate_question_response(choice, SingleChoiceResponse{id_of('a')});
  ASSERT_TRUE(correct) << outcome(correct);
  EXPECT_EQ(correct->verdict, Verdict::Correct);
  EXPECT_EQ(evaluate_question_response(choice, SingleChoiceResponse{std::nullopt})->verdict, Verdict::Incomplete);
  EXPECT_EQ(outcome(evaluate_question_response(choice, TrueFalseResponse{true})),
            "invalid_question|The response kind does not match the captured question.");
  // The response budget is 16,384 bytes of compact JSON, inclusive.
  const std::size_t overhead = json::encode(QuestionResponse{OrderingResponse{{""}}}).size();
  const QuestionDefinition order = validated(ordering(items(2))).definition;
  EXPECT_EQ(outcome(evaluate_question_response(order, OrderingResponse{{std::string(16'384 - overhead, 'x')}})),
            "invalid_question|Question references must be unique and identify available items.");
  EXPECT_EQ(outcome(evaluate_question_response(order, OrderingResponse{{std::string(16'385 - overhead, 'x')}})),
            "invalid_question|The question data exceeds its byte budget.");
}

}  // namespace
}  // namespace tamrel::cards
