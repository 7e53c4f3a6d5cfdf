#include "cards/response_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/question_errors.h"
#include "cards/question_grading.h"

namespace tamrel::cards {
namespace {

ChoiceOption option(std::string id) { return {std::move(id), json::Value("content"), json::Value("why")}; }
RichItem item(std::string id) { return {std::move(id), json::Value("content")}; }
MatchingPair pair(std::string left, std::string right) {
  return {item(std::move(left)), item(std::move(right)), json::Value()};
}
GroupedItem grouped(std::string id, std::string category) {
  return {item(std::move(id)), std::move(category), json::Value("rationale")};
}

QuestionDefinition single_choice() {
  return {1, SingleChoiceQuestion{json::Value("prompt"), {option("a"), option("b"), option("c")}, "b", json::Value("explained")}};
}
QuestionDefinition select_all() {
  return {1, SelectAllQuestion{json::Value("prompt"), {option("a"), option("b"), option("c")}, {"a", "b"}, json::Value()}};
}
QuestionDefinition true_false() {
  return {1, TrueFalseQuestion{json::Value("The sky is green."), false, json::Value(), json::Value("It is blue.")}};
}
QuestionDefinition matching() {
  return {1, MatchingQuestion{json::Value("prompt"), {pair("l1", "r1"), pair("l2", "r2"), pair("l3", "r3")}, json::Value()}};
}
QuestionDefinition grouping() {
  return {1, GroupingQuestion{json::Value("prompt"), {item("fruit"), item("tool")},
                              {grouped("apple", "fruit"), grouped("pear", "fruit"), grouped("saw", "tool")},
                              json::Value()}};
}
QuestionDefinition ordering() {
  return {1, OrderingQuestion{json::Value("prompt"), {item("first"), item("second"), item("third"), item("fourth")}, json::Value()}};
}
QuestionDefinition image_occlusion() {
  return {1, ImageOcclusionQuestion{"asset", {}, {OcclusionQuestion{"q1", {}, {}, {}, {"m1"}, OcclusionMode::hide_target}}}};
}

std::vector<Assignment> assign(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  std::vector<Assignment> out;
  for (const auto& [from, to] : pairs) out.push_back({from, to});
  return out;
}

TEST(ResponseChecks, ByteBudgetIsInclusive) {
  // {"kind":"select_all","selectedOptionIds":["x…"]} is 46 bytes around the identifier.
  const auto response_of = [](std::size_t bytes) {
    return QuestionResponse(SelectAllResponse{{std::string(bytes - 46, 'x')}});
  };
  ASSERT_EQ(json::encode(response_of(100)).size(), 100u);
  auto exact = check_response_byte_budget(response_of(kResponseByteBudget), kResponseByteBudget);
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(*exact, kResponseByteBudget);
  auto over = check_response_byte_budget(response_of(kResponseByteBudget + 1), kResponseByteBudget);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error(), CommandError("invalid_question", "The question data exceeds its byte budget."));
}

TEST(ResponseChecks, AssignmentsAreCheckedAgainstItemsAndTargets) {
  const std::set<std::string> items{"a", "b"};
  const std::set<std::string> targets{"x", "y"};
  const std::string too_many = "A response has more assignments than items.";
  const std::string invalid = "A response contains an invalid or duplicate assignment.";
  struct Case {
    const char* label;
    std::vector<Assignment> assignments;
    TargetUse use;
    std::string message;  // empty: accepted
  };
  const Case cases[] = {
      {"no assignment", {}, TargetUse::OnceOnly, ""},
      {"each item once to its own target", assign({{"a", "x"}, {"b", "y"}}), TargetUse::OnceOnly, ""},
      {"two items to one once-only target", assign({{"a", "x"}, {"b", "x"}}), TargetUse::OnceOnly, invalid},
      {"two items to one reusable target", assign({{"a", "x"}, {"b", "x"}}), TargetUse::Reusable, ""},
      {"one item twice", assign({{"a", "x"}, {"a", "y"}}), TargetUse::Reusable, invalid},
      {"an unknown item", assign({{"c", "x"}}), TargetUse::Reusable, invalid},
      {"an unknown target", assign({{"a", "z"}}), TargetUse::Reusable, invalid},
      // Counted before any identifier is looked at: these identifiers are all unknown.
      {"one assignment more than items", assign({{"p", "q"}, {"r", "s"}, {"t", "u"}}), TargetUse::Reusable, too_many},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto result = check_response_assignments(c.assignments, items, targets, c.use);
    if (c.message.empty()) {
      EXPECT_TRUE(result.has_value()) << result.error().message;
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), CommandError("invalid_question", c.message));
    }
  }
}

TEST(ResponseChecks, FeedbackHasOneComponentPerOptionOrItemInQuestionOrder) {
  const QuestionDefinition single_definition = single_choice();
  const auto& single = std::get<SingleChoiceQuestion>(single_definition.question);
  const auto nothing_selected = build_single_choice_feedback(single.options, std::nullopt, single.correct_option_id);
  ASSERT_EQ(nothing_selected.size(), 3u);
  for (const ComponentFeedback& component : nothing_selected) {
    EXPECT_FALSE(std::get<ChoiceFeedback>(component).selected);
  }
  EXPECT_TRUE(std::get<ChoiceFeedback>(nothing_selected[1]).expected);

  const QuestionDefinition all_definition = select_all();
  const auto& all = std::get<SelectAllQuestion>(all_definition.question);
  const std::vector<std::string> selected{"a"};
  const auto select_feedback = build_select_all_feedback(all.options, selected, all.correct_option_ids);
  ASSERT_EQ(select_feedback.size(), 3u);
  EXPECT_EQ(std::get<ChoiceFeedback>(select_feedback[2]),
            (ChoiceFeedback{"c", false, false, json::Value("why")}));  // neither correct nor selected

  // "second" is left out: items after the gap count only where they still stand in place.
  const QuestionDefinition order_definition = ordering();
  const auto& order = std::get<OrderingQuestion>(order_definition.question);
  const std::vector<std::string> ordered{"first", "third", "fourth"};
  std::uint64_t matched = 0;
  const auto positions = build_ordering_feedback(order.items, ordered, matched);
  ASSERT_EQ(positions.size(), 4u);
  EXPECT_EQ(std::get<PositionFeedback>(positions[1]), (PositionFeedback{"second", std::nullopt, 1}));
  EXPECT_EQ(std::get<PositionFeedback>(positions[2]), (PositionFeedback{"third", 1, 2}));
  EXPECT_EQ(matched, 1u);

  const QuestionDefinition group_definition = grouping();
  const auto& groups = std::get<GroupingQuestion>(group_definition.question);
  matched = 0;
  const auto placements =
      build_grouping_feedback(groups.items, assign({{"apple", "tool"}, {"pear", "fruit"}}), matched);
  EXPECT_EQ(std::get<PlacementFeedback>(placements[0]),
            (PlacementFeedback{"apple", "tool", "fruit", json::Value("rationale")}));
  EXPECT_EQ(std::get<PlacementFeedback>(placements[2]),
            (PlacementFeedback{"saw", std::nullopt, "tool", json::Value("rationale")}));
  EXPECT_EQ(matched, 1u);
}

TEST(ResponseChecks, GradesEachQuestionKind) {
  struct Case {
    const char* label;
    QuestionDefinition definition;
    QuestionResponse response;
    Verdict verdict;
    std::uint64_t matched;
    std::uint64_t required;
  };
  const Case cases[] = {
      {"single choice, the correct option", single_choice(), SingleChoiceResponse{"b"}, Verdict::Correct, 1, 1},
      {"single choice, nothing selected", single_choice(), SingleChoiceResponse{}, Verdict::Incomplete, 0, 1},
      {"select all, one correct option missing", select_all(), SelectAllResponse{{"a"}}, Verdict::Incorrect, 1, 2},
      {"select all, the correct options and one more", select_all(), SelectAllResponse{{"a", "b", "c"}},
       Verdict::Incorrect, 2, 2},
      {"select all, exactly the correct options", select_all(), SelectAllResponse{{"b", "a"}}, Verdict::Correct, 2, 2},
      {"true or false, the right value", true_false(), TrueFalseResponse{false}, Verdict::Correct, 1, 1},
      {"true or false, nothing chosen", true_false(), TrueFalseResponse{}, Verdict::Incomplete, 0, 1},
      {"matching, every pair right", matching(), MatchingResponse{assign({{"l1", "r1"}, {"l2", "r2"}, {"l3", "r3"}})},
       Verdict::Correct, 3, 3},
      {"matching, two pairs swapped", matching(), MatchingResponse{assign({{"l1", "r2"}, {"l2", "r1"}, {"l3", "r3"}})},
       Verdict::Incorrect, 1, 3},
      {"grouping, one item unplaced", grouping(), GroupingResponse{assign({{"apple", "fruit"}, {"pear", "fruit"}})},
       Verdict::Incomplete, 2, 3},
      {"ordering, every item in place", ordering(), OrderingResponse{{"first", "second", "third", "fourth"}},
       Verdict::Correct, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto evaluation = evaluate_question_response(c.definition, c.response);
    ASSERT_TRUE(evaluation.has_value()) << evaluation.error().message;
    EXPECT_EQ(evaluation->grading_policy_version, 1u);
    EXPECT_EQ(evaluation->verdict, c.verdict);
    EXPECT_EQ(evaluation->matched_count, c.matched);
    EXPECT_EQ(evaluation->required_count, c.required);
  }
  auto single = evaluate_question_response(single_choice(), SingleChoiceResponse{"b"});
  ASSERT_TRUE(single.has_value());
  EXPECT_EQ(single->explanation, json::Value("explained"));
  EXPECT_EQ(
      json::encode(*single),
      R"({"gradingPolicyVersion":1,"verdict":"correct","matchedCount":1,"requiredCount":1,"components":[)"
      R"({"kind":"choice","itemId":"a","selected":false,"expected":false,"rationale":"why"},)"
      R"({"kind":"choice","itemId":"b","selected":true,"expected":true,"rationale":"why"},)"
      R"({"kind":"choice","itemId":"c","selected":false,"expected":false,"rationale":"why"}],"explanation":"explained"})");
}

TEST(ResponseChecks, GradingRefusesMalformedResponses) {
  const std::string references = "Question references must be unique and identify available items.";
  struct Case {
    const char* label;
    QuestionDefinition definition;
    QuestionResponse response;
    CommandError error;
  };
  const Case cases[] = {
      {"an image-occlusion question",
       image_occlusion(),
       SingleChoiceResponse{"a"},
       {"question_requires_self_rating",
        "Reveal image-occlusion answers and rate recall; automatic grading is not supported."}},
      {"a response of another kind",
       single_choice(),
       TrueFalseResponse{true},
       {"invalid_question", "The response kind does not match the captured question."}},
      {"a single choice naming no option",
       single_choice(),
       SingleChoiceResponse{"z"},
       {"invalid_question", "A question reference does not identify an available item."}},
      {"select all naming an option twice",
       select_all(),
       SelectAllResponse{{"a", "a"}},
       {"invalid_question", references}},
      {"select all with more selections than options",
       select_all(),
       SelectAllResponse{{"a", "b", "c", "d"}},
       {"invalid_question", "The question has an unsupported number of items."}},
      {"ordering naming an unknown item",
       ordering(),
       OrderingResponse{{"first", "fifth"}},
       {"invalid_question", references}},
      {"matching two left items to one right item",
       matching(),
       MatchingResponse{assign({{"l1", "r1"}, {"l2", "r1"}})},
       {"invalid_question", "A response contains an invalid or duplicate assignment."}},
      {"grouping with one assignment more than items",
       grouping(),
       GroupingResponse{assign({{"apple", "fruit"}, {"pear", "fruit"}, {"saw", "tool"}, {"apple", "tool"}})},
       {"invalid_question", "A response has more assignments than items."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto evaluation = evaluate_question_response(c.definition, c.response);
    ASSERT_FALSE(evaluation.has_value());
    EXPECT_EQ(evaluation.error(), c.error);
  }
}

TEST(ResponseChecks, ResponsesAndEvaluationsReadBackExactly) {
  auto response =
      json::decode_text<QuestionResponse>(R"({"assignments":[{"targetId":"x","itemId":"a"}],"kind":"grouping"})");
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(*response, QuestionResponse(GroupingResponse{assign({{"a", "x"}})}));
  EXPECT_FALSE(json::decode_text<QuestionResponse>(R"({"kind":"single_choice","selectedOptionId":"a","x":1})"));
  EXPECT_FALSE(json::decode_text<QuestionResponse>(R"({"kind":"image_occlusion"})"));
  auto absent = json::decode_text<QuestionResponse>(R"({"kind":"single_choice"})");
  ASSERT_TRUE(absent.has_value());
  EXPECT_EQ(*absent, QuestionResponse(SingleChoiceResponse{}));

  auto without = json::decode_text<Evaluation>(
      R"({"gradingPolicyVersion":1,"verdict":"incomplete","matchedCount":0,"requiredCount":1,"components":[{"kind":"boolean","expected":true}]})");
  auto with_null = json::decode_text<Evaluation>(
      R"({"gradingPolicyVersion":1,"verdict":"incomplete","matchedCount":0,"requiredCount":1,"components":[{"kind":"boolean","selected":null,"expected":true,"correctedStatement":null}],"explanation":null})");
  ASSERT_TRUE(without.has_value() && with_null.has_value());
  EXPECT_EQ(*without, *with_null);
  EXPECT_FALSE(json::decode_text<Evaluation>(
      R"({"gradingPolicyVersion":1,"verdict":"partial","matchedCount":0,"requiredCount":1,"components":[]})"));
}

}  // namespace
}  // namespace tamrel::cards
