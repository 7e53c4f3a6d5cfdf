// The tutor's input records decoded into values: the defaults of a minimal turn, the focus and
// attachment alternatives, and the records that nothing else reads.
#include <gtest/gtest.h>

#include <variant>

#include "base/json/json.h"
#include "tutor/tutor_inputs.h"

namespace tamrel {
namespace {

template <class T>
T decoded(std::string_view text) {
  auto value = json::decode<T>(*json::parse(text), json::command_input_rules);
  EXPECT_TRUE(value) << text << ": " << (value ? "" : value.error().message());
  return value ? *value : T{};
}

TEST(TutorInputs, MinimalTurnTakesEveryDefault) {
  const auto turn = decoded<TutorTurnInput>(
      R"({"operationId":"o","conversationId":"c","expectedRevision":3,"mode":"hint","text":""})");
  TutorTurnInput expected;
  expected.operation_id = "o";
  expected.conversation_id = "c";
  expected.expected_revision = 3;
  expected.mode = TutorMode::hint;
  EXPECT_EQ(turn, expected);
  // The positional form: every optional element given, the last defaulted one left off the end.
  EXPECT_EQ(decoded<TutorTurnInput>(R"(["o","c",3,"hint","",null,null,false,null,null,null,null])"), expected);
}

TEST(TutorInputs, FocusAndAttachmentsKeepTheirAlternativesAndOrder) {
  const auto turn = decoded<TutorTurnInput>(
      R"({"operationId":"o","conversationId":"c","expectedRevision":-1,"mode":{"answer":null},"text":"t",)"
      R"("focus":{"noteRevision":7,"kind":"card","cardId":"k"},"choice":18446744073709551615,)"
      R"("attachments":[["text","n","body"],{"kind":"image","assetId":"a","draftId":"d"},{"kind":"image","assetId":"b"}]})");
  EXPECT_EQ(turn.mode, TutorMode::answer);
  EXPECT_EQ(turn.expected_revision, -1);
  EXPECT_EQ(turn.choice, 18446744073709551615u);
  ASSERT_TRUE(turn.focus);
  EXPECT_EQ(std::get<CardFocus>(*turn.focus), (CardFocus{std::nullopt, "k", 7}));
  ASSERT_EQ(turn.attachments.size(), 3u);
  EXPECT_EQ(std::get<TextAttachment>(turn.attachments[0]), (TextAttachment{"n", "body"}));
  EXPECT_EQ(std::get<ImageAttachment>(turn.attachments[1]), (ImageAttachment{"a", "d"}));
  EXPECT_EQ(std::get<ImageAttachment>(turn.attachments[2]), (ImageAttachment{"b", std::nullopt}));

  const auto guide = decoded<TutorFocus>(R"({"kind":"guide","documentId":"d","guideId":"g","contentHash":"h"})");
  EXPECT_EQ(std::get<GuideFocus>(guide), (GuideFocus{"d", "g", std::nullopt, "h"}));
  EXPECT_EQ(decoded<SpeakTutorReplyInput>(R"({"piece":0,"turnId":"t"})"), (SpeakTutorReplyInput{"t", 0}));
  EXPECT_EQ(decoded<DraftTutorAnswerCardsInput>(R"(["o","t"])"), (DraftTutorAnswerCardsInput{"o", "t"}));
}

}  // namespace
}  // namespace tamrel
