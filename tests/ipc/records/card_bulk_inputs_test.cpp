// The card bulk and duplicate-check inputs: the rows of pasted cards (2 or 3 elements each), the
// skip-duplicates default of a transfer (true, and null refused), the optional editor draft of a
// bulk creation, the exact array lengths, and a faulty row failing the whole record.
#include "ipc/records/card_bulk_inputs.h"

#include <gtest/gtest.h>

#include <string>

#include "decode_input.h"
#include "record_shapes.h"

namespace tamrel {
namespace {

using testing::decode_input;
using testing::refusal_of;

TEST(CardBulkInputs, DefaultsAndBothFormsDecode) {
  EXPECT_EQ(decode_input<TransferCardsInput>(R"({"noteIds":[],"targetDeckId":"d","mode":"move"})"),
            (TransferCardsInput{{}, "d", "move", true}));
  EXPECT_EQ(decode_input<TransferCardsInput>(R"([["n"],"d","copy"])"), (TransferCardsInput{{"n"}, "d", "copy", true}));
  EXPECT_EQ(decode_input<TransferCardsInput>(R"([["n"],"d","",false])"), (TransferCardsInput{{"n"}, "d", "", false}));
  EXPECT_EQ(decode_input<DuplicateCheckInput>(R"({"deckId":"d","frontText":"f","backText":""})"),
            (DuplicateCheckInput{"d", "f", "", std::nullopt}));
  EXPECT_EQ(decode_input<DuplicateCheckInput>(R"(["d","f","b","n"])"), (DuplicateCheckInput{"d", "f", "b", "n"}));
  EXPECT_EQ(decode_input<AnalyzeBulkCardsInput>(R"(["d",[["q","a"],{"question":"q2","answer":"a2","tags":["t"]}]])"),
            (AnalyzeBulkCardsInput{"d", {{"q", "a", {}}, {"q2", "a2", {"t"}}}}));
  EXPECT_EQ(decode_input<BulkCreateCardsInput>(R"(["d",[]])"), (BulkCreateCardsInput{"d", {}, std::nullopt}));
  EXPECT_EQ(decode_input<BulkCreateCardsInput>(R"({"deckId":"d","rows":[],"editorDraft":null})"),
            (BulkCreateCardsInput{"d", {}, std::nullopt}));
  EXPECT_EQ(decode_input<BulkCreateCardsInput>(R"(["d",[["q","a",[]]],["dr",-1]])"),
            (BulkCreateCardsInput{"d", {{"q", "a", {}}}, EditorDraftCommitRef{"dr", -1}}));
  EXPECT_EQ(decode_input<BulkTagCardsInput>(R"([["n"],[],"replace"])"), (BulkTagCardsInput{{"n"}, {}, "replace"}));
}

TEST(CardBulkInputs, RefusalsNameTheFieldTheTypeOrTheLength) {
  const std::string transfer = R"({"noteIds":[],"targetDeckId":"d","mode":"move","skipDuplicates":)";
  const struct {
    std::string refusal;
    std::string answer;
  } cases[] = {
      {refusal_of<TransferCardsInput>(transfer + "null}"), "invalid type: unit value, expected a boolean"},
      {refusal_of<TransferCardsInput>(transfer + "0}"), "invalid type: integer `0`, expected a boolean"},
      {refusal_of<TransferCardsInput>(transfer + R"("true"})"), R"(invalid type: string "true", expected a boolean)"},
      {refusal_of<TransferCardsInput>(R"({"noteIds":null,"targetDeckId":"d","mode":"m"})"),
       "invalid type: unit value, expected a sequence"},
      {refusal_of<DuplicateCheckInput>(R"(["d","f","b"])"),
       "invalid length 3, expected struct DuplicateCheckInput with 4 elements"},
      {refusal_of<AnalyzeBulkCardsInput>(R"({"deckId":"d","rows":[["q","a"],{"question":"q2"}]})"),
       "missing field `answer`"},
      {refusal_of<AnalyzeBulkCardsInput>(R"({"deckId":"d","rows":[["q"]]})"),
       "invalid length 1, expected struct BulkCardRowInput with 3 elements"},
      {refusal_of<AnalyzeBulkCardsInput>(R"({"deckId":"d","rows":[["q","a",[],1]]})"),
       "invalid length 4, expected fewer elements in array"},
      {refusal_of<AnalyzeBulkCardsInput>(R"({"deckId":"d","rows":[["q","a",null]]})"),
       "invalid type: unit value, expected a sequence"},
      {refusal_of<AnalyzeBulkCardsInput>(R"({"deckId":"d","rows":null})"),
       "invalid type: unit value, expected a sequence"},
      {refusal_of<BulkCreateCardsInput>(R"({"deckId":"d","rows":[],"editorDraft":{"draftId":"x","revision":1,"y":2}})"),
       "unknown field `y`, expected `draftId` or `revision`"},
      {refusal_of<BulkCreateCardsInput>(R"(["d",[],null,1])"), "invalid length 4, expected fewer elements in array"},
      {refusal_of<BulkTagCardsInput>(R"([["n"],[]])"),
       "invalid length 2, expected struct BulkTagCardsInput with 3 elements"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.refusal, c.answer);

  testing::expect_wrong_kinds_refused<DuplicateCheckInput>("DuplicateCheckInput", 4, "missing field `deckId`");
  testing::expect_wrong_kinds_refused<AnalyzeBulkCardsInput>("AnalyzeBulkCardsInput", 2, "missing field `deckId`");
  testing::expect_wrong_kinds_refused<BulkCreateCardsInput>("BulkCreateCardsInput", 3, "missing field `deckId`");
  testing::expect_wrong_kinds_refused<TransferCardsInput>("TransferCardsInput", 4, "missing field `noteIds`");
  testing::expect_wrong_kinds_refused<BulkTagCardsInput>("BulkTagCardsInput", 3, "missing field `noteIds`");
}

}  // namespace
}  // namespace tamrel
