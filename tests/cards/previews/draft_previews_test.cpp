#include "cards/previews/draft_previews.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/codec.h"
#include "tests/cards/questions/question_test_support.h"

namespace tamrel::cards {
namespace {

using namespace testing;

TEST(CardDraftPreviews, BasicAndFillInTheBlankDrafts) {
  const auto basic = [](bool reverse) {
    return PreviewCardDraftInput{BasicCardDraft{json::decode_text<json::Value>(doc("Q")).value(),
                                                json::decode_text<json::Value>(doc("A")).value(), reverse}};
  };
  EXPECT_EQ(preview_card_draft(basic(false))->size(), 1u);
  auto both = preview_card_draft(basic(true));
  ASSERT_TRUE(both) << outcome(both);
  ASSERT_EQ(both->size(), 2u);
  EXPECT_EQ((*both)[1].presentation_key, "reverse");
  EXPECT_EQ((*both)[1].front_text, "A");

  auto groups = preview_card_draft(PreviewCardDraftInput{ClozeCardDraft{"{{c5::x}} {{c2::y}}", ClozeMode::one_at_a_time}});
  ASSERT_TRUE(groups) << outcome(groups);
  ASSERT_EQ(groups->size(), 2u);
  EXPECT_EQ((*groups)[0].presentation_key, "cloze:2");
  EXPECT_EQ((*groups)[0].presentation_label, "Blank group 1");
  EXPECT_EQ((*groups)[1].presentation_key, "cloze:5");
  EXPECT_EQ((*groups)[1].presentation_label, "Blank group 2");
  EXPECT_EQ((*groups)[1].front_text, "[…] y");

  // The input record: an absent mode is one at a time, an unknown one does not decode.
  EXPECT_EQ(json::decode_text<PreviewCardDraftInput>(R"J({"cardType":"cloze","clozeSource":"s"})J").value(),
            (PreviewCardDraftInput{ClozeCardDraft{"s", ClozeMode::one_at_a_time}}));
  EXPECT_FALSE(json::decode_text<PreviewCardDraftInput>(R"J({"cardType":"cloze","clozeSource":"s","clozeMode":"both"})J"));
  EXPECT_EQ(outcome(preview_card_draft(PreviewCardDraftInput{BasicCardDraft{json::Value(1), json::Value(2), false}})),
            "invalid_card_document|The card editor content is invalid.");
}

TEST(CardDraftPreviews, QuestionDrafts) {
  const std::string text = ordering({{id_of('a'), "1"}, {id_of('b'), "2"}, {id_of('c'), "3"}});
  auto first = preview_question_draft({{text}, std::nullopt});
  auto second = preview_question_draft({{text}, std::nullopt});
  ASSERT_TRUE(first && second) << outcome(first);
  EXPECT_EQ(json::encode(first->question), json::encode(second->question));
  EXPECT_FALSE(first->evaluation.has_value());
  EXPECT_TRUE(json::encode(*first).ends_with(R"J("evaluation":null})J"));

  const std::string choice = single_choice({{id_of('a'), "4"}, {id_of('b'), "5"}}, id_of('a'));
  EXPECT_EQ(outcome(preview_question_draft({{choice}, QuestionResponse{TrueFalseResponse{true}}})),
            "invalid_question|The response kind does not match the captured question.");
  const std::string occlusion =
      R"J({"schemaVersion":1,"question":{"kind":"image_occlusion","imageAssetId":")J" + id_of('f') +
      R"J(","masks":[{"id":")J" + id_of('1') + R"J(","rect":[0,0,0.5,0.5]}],"questions":[{"id":")J" + id_of('2') +
      R"J(","prompt":)J" + doc("p") + R"J(,"answer":)J" + doc("a") + R"J(,"maskIds":[")J" + id_of('1') +
      R"J("],"mode":"hide_target"}]}})J";
  EXPECT_EQ(outcome(preview_question_draft({{occlusion}, std::nullopt})),
            "question_preview_uses_occlusion_renderer|Image occlusion preview uses the managed masked-image renderer.");
}

}  // namespace
}  // namespace tamrel::cards
