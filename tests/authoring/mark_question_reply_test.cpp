// The mark-question task: the schema and system instruction as sent, the user message with its
// cuts and the page's sign, the reply checks and refusals, the encoded result, and the words read
// from a mark's stored payload.
#include <gtest/gtest.h>

#include <string>

#include "authoring/annotation_marked_words.h"
#include "authoring/mark_question_reply.h"
#include "base/json/json.h"
#include "tests/support/parsed_json.h"
#include "tests/support/result_text.h"
#include "tests/support/repeated_text.h"

namespace tamrel {
namespace {

using testing::repeated;
const std::string kWide(testing::kFourByteCharacter);

std::string outcome(const std::string& reply_text) {
  return testing::result_text(parse_mark_question_reply(testing::parsed_json(reply_text)), encode_mark_question_result);
}

const std::string kContract = "ai_document_output_invalid: The provider returned a question that did not match "
                              "the required contract: ";
const std::string kEmptyOrOverlong = "ai_document_output_invalid: The provider returned an empty or overlong question.";

TEST(MarkQuestionReply, SchemaAndSystemInstructionAreSentAsWritten) {
  EXPECT_EQ(json::write(mark_question_output_schema()),
            R"({"type":"object","additionalProperties":false,"required":["question"],"properties":{"question":)"
            R"({"type":"string","minLength":1,"maxLength":300}}})");
  EXPECT_EQ(mark_question_system_instruction(),
            "You write one flashcard question for a learner. While reading, the learner marked a passage, and the "
            "card's answer is exactly the marked words. Write a single clear question that those words answer, "
            "using only what they say. Ask about the idea itself, never about the document, the page, the mark or "
            "the learner. Do not repeat the answer's key terms in a way that gives the answer away. Plain text "
            "only, no markup, at most 300 characters. Return only the required structured result.");
}

TEST(MarkQuestionReply, UserMessageCarriesTitlePageAndWords) {
  const std::string closing = "\n</tamrel-learner-mark>\n\nWrite the question these marked words answer.";
  EXPECT_EQ(mark_question_user_message("Doc", -1, "w"),
            "<tamrel-learner-mark>\n{\"document\":\"Doc\",\"page\":-1,\"markedWords\":\"w\"}" + closing);
  // Trimmed, then cut: 200 characters of the title, 2000 of the words, whole characters only.
  EXPECT_EQ(mark_question_user_message("\t" + repeated(kWide, 250) + " ", 12, "\xE3\x80\x80" + repeated("w" + kWide, 1500)),
            "<tamrel-learner-mark>\n{\"document\":\"" + repeated(kWide, 200) + "\",\"page\":12,\"markedWords\":\"" +
                repeated("w" + kWide, 1000) + "\"}" + closing);
  EXPECT_EQ(mark_question_user_message("", 0, " "),
            "<tamrel-learner-mark>\n{\"document\":\"\",\"page\":0,\"markedWords\":\"\"}" + closing);
}

TEST(MarkQuestionReply, RepliesAreNormalisedCheckedOrRefused) {
  const std::string q300 = repeated(kWide, 300);
  struct Case {
    std::string reply;
    std::string expected;
  };
  const Case cases[] = {
      {R"({"question":"  Which\n\nmolecule   stores energy? "})", R"({"question":"Which molecule stores energy?"})"},
      {R"(["Why?"])", R"({"question":"Why?"})"},
      {R"({"question":")" + q300 + R"("})", R"({"question":")" + q300 + R"("})"},
      {R"({"question":")" + q300 + R"(x"})", kEmptyOrOverlong},
      {R"({"question":"   "})", kEmptyOrOverlong},
      {R"({"question":""})", kEmptyOrOverlong},
      {R"({"question":"q","answer":"a"})", kContract + "unknown field `answer`, expected `question`"},
      {R"({})", kContract + "missing field `question`"},
      {R"({"question":null})", kContract + "invalid type: unit value, expected a string"},
      {R"([])", kContract + "invalid length 0, expected struct MarkQuestionCandidate with 1 element"},
      {R"(["a","b"])", kContract + "invalid length 2, expected fewer elements in array"},
      {R"(7)", kContract + "invalid type: integer `7`, expected struct MarkQuestionCandidate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.substr(0, 60));
    EXPECT_EQ(outcome(c.reply), c.expected);
  }
  EXPECT_EQ(testing::result_text(parse_mark_question_reply_text(std::string(130, '{')), encode_mark_question_result),
            kContract + "key must be a string at line 1 column 2");
  EXPECT_EQ(parse_mark_question_reply_text(R"({"question":" q "})"), std::string("q"));
}

TEST(MarkQuestionReply, MarkedWordsComeFromAStringTextMemberOrAreEmpty) {
  struct Case {
    std::string payload;
    std::string words;
  };
  const Case cases[] = {
      {R"({"text":"  the Krebs cycle \n","color":"#ff0"})", "the Krebs cycle"},
      {R"({"color":"#ff0","text":"a  b"})", "a  b"},
      {R"({"text":" \u3000 "})", ""},
      {R"({"text":")" + repeated(kWide, 20001) + R"("})", repeated(kWide, 20000)},
      {R"({"text":5})", ""},
      {R"({"text":null})", ""},
      {R"({"note":"x"})", ""},
      {R"(["text"])", ""},
      {R"("text")", ""},
      {"{\"text\":", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload.substr(0, 40));
    EXPECT_EQ(annotation_marked_words(c.payload), c.words);
  }
}

}  // namespace
}  // namespace tamrel
