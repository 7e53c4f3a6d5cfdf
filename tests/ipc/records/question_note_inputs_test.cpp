// The question-note editor's inputs: the definition kept as unread text, the defaults of tags
// and duplicates, the nine-element array form whose passed-over defaults move the counted length,
// and the preview's optional response.
#include "ipc/records/question_note_inputs.h"

#include <gtest/gtest.h>

#include <string>

#include "decode_input.h"
#include "record_shapes.h"

namespace tamrel {
namespace {

using testing::decode_input;
using testing::refusal_of;

TEST(QuestionNoteInputs, DefinitionTextIsKeptAndDefaultsFillTheRest) {
  const SaveQuestionNoteInput minimal{"o", std::nullopt, std::nullopt, "d",         {"not json"},
                                      {},  false,        std::nullopt, std::nullopt};
  EXPECT_EQ(decode_input<SaveQuestionNoteInput>(R"({"operationId":"o","deckId":"d","definitionJson":"not json"})"),
            minimal);
  EXPECT_EQ(decode_input<SaveQuestionNoteInput>(
                R"({"operationId":"o","revision":null,"deckId":"d","definitionJson":"not json","noteId":null})"),
            minimal);
  EXPECT_EQ(
      decode_input<SaveQuestionNoteInput>(R"(["o","n",-4,"d","{\"a\":1}",["t"],true,"a",["dr",2]])"),
      (SaveQuestionNoteInput{"o", "n", -4, "d", {R"({"a":1})"}, {"t"}, true, "a", EditorDraftCommitRef{"dr", 2}}));
  EXPECT_EQ(decode_input<PreviewQuestionDraftInput>(R"(["{}"])"), (PreviewQuestionDraftInput{{"{}"}, std::nullopt}));
  EXPECT_EQ(decode_input<PreviewQuestionDraftInput>(R"({"definitionJson":"{}","response":null})"),
            (PreviewQuestionDraftInput{{"{}"}, std::nullopt}));
  EXPECT_EQ(decode_input<PreviewQuestionDraftInput>(R"(["x",["single_choice","o1"]])"),
            (PreviewQuestionDraftInput{{"x"}, cards::SingleChoiceResponse{"o1"}}));
}

TEST(QuestionNoteInputs, ArrayLengthsAndRefusals) {
  const std::string nine = "expected struct SaveQuestionNoteInput with 9 elements";
  const struct {
    std::string refusal;
    std::string answer;
  } cases[] = {
      {refusal_of<SaveQuestionNoteInput>("[]"), "invalid length 0, " + nine},
      {refusal_of<SaveQuestionNoteInput>(R"(["o",null,null,"d"])"), "invalid length 4, " + nine},
      {refusal_of<SaveQuestionNoteInput>(R"(["o",null,null,"d","{}"])"), "invalid length 7, " + nine},
      {refusal_of<SaveQuestionNoteInput>(R"(["o",null,null,"d","{}",[]])"), "invalid length 7, " + nine},
      {refusal_of<SaveQuestionNoteInput>(R"(["o",null,null,"d","{}",[],false])"), "invalid length 7, " + nine},
      {refusal_of<SaveQuestionNoteInput>(R"(["o",null,null,"d","{}",[],false,null])"), "invalid length 8, " + nine},
      {refusal_of<SaveQuestionNoteInput>(R"(["o",null,null,"d","{}",[],false,null,null,1])"),
       "invalid length 10, expected fewer elements in array"},
      {refusal_of<SaveQuestionNoteInput>(R"({"operationId":"o","deckId":"d","definitionJson":{}})"),
       "invalid type: map, expected a string"},
      {refusal_of<SaveQuestionNoteInput>(R"({"allowDuplicate":null})"), "invalid type: unit value, expected a boolean"},
      {refusal_of<SaveQuestionNoteInput>(R"({"allowDuplicate":1})"), "invalid type: integer `1`, expected a boolean"},
      {refusal_of<SaveQuestionNoteInput>(R"({"tags":null})"), "invalid type: unit value, expected a sequence"},
      {refusal_of<SaveQuestionNoteInput>(R"({"definitionJson":"{}"})"), "missing field `operationId`"},
      {refusal_of<SaveQuestionNoteInput>(R"({"operationId":"o","definitionJson":"{}"})"), "missing field `deckId`"},
      {refusal_of<PreviewQuestionDraftInput>("[]"),
       "invalid length 0, expected struct PreviewQuestionDraftInput with 2 elements"},
      {refusal_of<PreviewQuestionDraftInput>(R"(["{}",null,1])"), "invalid length 3, expected fewer elements in array"},
      {refusal_of<PreviewQuestionDraftInput>(R"({"definitionJson":"{}","noteId":"n"})"),
       "unknown field `noteId`, expected `definitionJson` or `response`"},
      {refusal_of<PreviewQuestionDraftInput>(R"({"definitionJson":"{}","response":{"kind":"image_occlusion"}})"),
       "unknown variant `image_occlusion`, expected one of `single_choice`, `select_all`, `true_false`, `matching`, "
       "`grouping`, `ordering`"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.refusal, c.answer);
  testing::expect_wrong_kinds_refused<SaveQuestionNoteInput>("SaveQuestionNoteInput", "invalid length 0, " + nine,
                                                             "missing field `operationId`");
  testing::expect_wrong_kinds_refused<PreviewQuestionDraftInput>(
      "PreviewQuestionDraftInput", "invalid length 0, expected struct PreviewQuestionDraftInput with 2 elements",
      "missing field `definitionJson`");
}

}  // namespace
}  // namespace tamrel
