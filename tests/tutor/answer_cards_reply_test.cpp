// The answer-cards task: the schema and system instruction as sent, the user message envelope,
// the reply checks (normalising, the six-card window, repeats, character limits counted in
// scalar values, the contract refusals) and the encoded result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/support/parsed_json.h"
#include "tests/support/result_text.h"
#include "tests/support/repeated_text.h"
#include "tutor/answer_cards_reply.h"

namespace tamrel {
namespace {

using testing::repeated;
const std::string kWide(testing::kFourByteCharacter);

std::string card(const std::string& question, const std::string& answer) {
  return json::write(json::Object{{"question", question}, {"answer", answer}});
}

std::string reply_of(const std::vector<std::string>& cards) {
  std::string out = R"({"cards":[)";
  for (std::size_t i = 0; i < cards.size(); ++i) out += (i > 0 ? "," : "") + cards[i];
  return out + "]}";
}

// The command's answer for a reply text, or the refusal's code and message.
std::string outcome(const std::string& reply_text) {
  return testing::result_text(parse_answer_cards_reply(testing::parsed_json(reply_text)), encode_answer_cards_result);
}

const std::string kContract = "ai_document_output_invalid: The provider returned cards that did not match the "
                              "required contract: ";
const std::string kNoCards = "ai_document_output_invalid: The provider returned no usable cards.";

TEST(AnswerCardsReply, SchemaAndSystemInstructionAreSentAsWritten) {
  EXPECT_EQ(json::write(answer_cards_output_schema()),
            R"({"type":"object","additionalProperties":false,"required":["cards"],"properties":{"cards":{"type":)"
            R"("array","minItems":1,"maxItems":6,"items":{"type":"object","additionalProperties":false,"required":)"
            R"(["question","answer"],"properties":{"question":{"type":"string","minLength":1,"maxLength":300},)"
            R"("answer":{"type":"string","minLength":1,"maxLength":600}}}}}})");
  EXPECT_EQ(answer_cards_system_instruction(),
            "You write flashcards for a learner from one explanation their tutor gave. Write between one and 6 "
            "cards, fewer when the explanation holds less, each testing one idea the explanation actually teaches. "
            "A question asks about the idea itself, never about the explanation, the tutor or the learner, and "
            "does not give its answer away. An answer is short and complete on its own, using only what the "
            "explanation says. Write chemical formulas and math as plain text a card can show, such as HCO3- or "
            "x^2. Plain text only, no markup; a question at most 300 characters and an answer at most 600. Return "
            "only the required structured result.");
}

TEST(AnswerCardsReply, UserMessageTrimsCutsAndWrapsTheExplanation) {
  EXPECT_EQ(answer_cards_user_message("  x  "),
            "<tamrel-tutor-answer>\n{\"explanation\":\"x\"}\n</tamrel-tutor-answer>\n\n"
            "Write the flashcards this explanation teaches.");
  // Ideographic space and line breaks are White_Space; the quote and the tab inside are escaped.
  EXPECT_EQ(answer_cards_user_message("\xE3\x80\x80\n a\t\"b\" \r\n"),
            "<tamrel-tutor-answer>\n{\"explanation\":\"a\\t\\\"b\\\"\"}\n</tamrel-tutor-answer>\n\n"
            "Write the flashcards this explanation teaches.");
  // 9000 characters, half of them four bytes long: the first 8000 characters are sent.
  const std::string explanation = repeated("a" + kWide, 4500);
  EXPECT_EQ(answer_cards_user_message(" " + explanation),
            "<tamrel-tutor-answer>\n{\"explanation\":\"" + repeated("a" + kWide, 4000) +
                "\"}\n</tamrel-tutor-answer>\n\nWrite the flashcards this explanation teaches.");
}

TEST(AnswerCardsReply, CardsAreNormalisedFilteredAndEncoded) {
  std::vector<std::string> eight;
  for (int i = 1; i <= 8; ++i) eight.push_back(card("Q" + std::to_string(i), "A"));
  std::string six_encoded = R"({"cards":[)";
  for (int i = 1; i <= 6; ++i) six_encoded += (i > 1 ? "," : "") + card("Q" + std::to_string(i), "A");
  six_encoded += "]}";

  const std::string q300 = repeated(kWide, 300);
  const std::string a600 = repeated(kWide, 600);
  struct Case {
    const char* label;
    std::string reply;
    std::string expected;
  };
  const Case cases[] = {
      {"white space collapsed", R"({"cards":[{"question":" What\tis  ATP? ","answer":"Energy currency"}]})",
       R"({"cards":[{"question":"What is ATP?","answer":"Energy currency"}]})"},
      {"every White_Space kind splits",
       reply_of({card("a\xC2\xA0" "b\xE2\x80\xA8" "c\xC2\x85" "d\x0B\x0C" "e", "x\xE2\x80\x83 y")}),
       reply_of({card("a b c d e", "x y")})},
      {"zero-width space is no white space", reply_of({card("a\xE2\x80\x8B" "b", "c")}),
       reply_of({card("a\xE2\x80\x8B" "b", "c")})},
      {"eight valid cards give the first six", reply_of(eight), six_encoded},
      {"positional form", R"([[["q","a"],{"question":"r","answer":"b"}]])", reply_of({card("q", "a"), card("r", "b")})},
      {"repeat after normalising: the first wins",
       reply_of({card("What is ATP?", "first"), card(" What  is\tATP? ", "second"), card("what is ATP?", "third")}),
       reply_of({card("What is ATP?", "first"), card("what is ATP?", "third")})},
      {"300 and 600 characters beyond the BMP are accepted", reply_of({card(q300, a600)}),
       reply_of({card(q300, a600)})},
      {"301 or 601 characters are refused",
       reply_of({card(q300 + "x", "a"), card("q", a600 + "x"), card("ok", "fine")}), reply_of({card("ok", "fine")})},
      {"cards 1 to 6 refused, card 7 valid",
       reply_of({card(" ", "a"), card("q", "\t"), card(q300 + "x", "a"), card("q", a600 + "x"), card("", "a"),
                 card("q", ""), card("seventh", "c")}),
       kNoCards},
      {"a repeat inside the window still uses a place",
       reply_of({card("q", "a"), card("q", "b"), card("q", "c"), card("q", "d"), card("q", "e"), card("q", "f"),
                 card("seventh", "g")}),
       reply_of({card("q", "a")})},
      {"empty cards array", R"({"cards":[]})", kNoCards},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(outcome(c.reply), c.expected);
  }
}

TEST(AnswerCardsReply, OffContractRepliesAreRefusedWithTheDecodingMessage) {
  // 400 two-byte characters in an unknown key: the message is cut to 320 characters, whole ones.
  const std::string long_key = repeated("\xC3\xA9", 400);
  struct Case {
    std::string reply;
    std::string message;
  };
  const Case cases[] = {
      {R"({"cards":[],"extra":1})", "unknown field `extra`, expected `cards`"},
      {R"({"cards":[{"question":"q","answer":"a","hint":"h"}]})", "unknown field `hint`, expected `question` or `answer`"},
      {R"({"cards":[{"question":"q","answer":"a"},{"question":"q2"}]})", "missing field `answer`"},
      {R"({"cards":null})", "invalid type: unit value, expected a sequence"},
      {R"({"cards":[{"question":1,"answer":"a"}]})", "invalid type: integer `1`, expected a string"},
      {R"(["q"])", "invalid type: string \"q\", expected a sequence"},
      {R"("cards")", "invalid type: string \"cards\", expected struct AnswerCardsCandidate"},
      {R"({"cards":[["q"]]})", "invalid length 1, expected struct AnswerCardDraft with 2 elements"},
      {R"({"cards":[],")" + long_key + R"(":0})", "unknown field `" + repeated("\xC3\xA9", 305)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.substr(0, 80));
    EXPECT_EQ(outcome(c.reply), kContract + c.message);
  }
}

TEST(AnswerCardsReply, HostileReplyTextEndsInTheRefusal) {
  const std::string deep = repeated("[", 200) + repeated("]", 200);
  const std::string huge_question = reply_of({card(std::string(4 << 20, 'q'), "a")});
  struct Case {
    std::string reply;
    std::string expected;
  };
  const Case cases[] = {
      {"", kContract + "EOF while parsing a value at line 1 column 0"},
      {R"({"cards":)", kContract + "EOF while parsing a value at line 1 column 9"},
      {"not json", kContract + "expected ident at line 1 column 2"},
      {deep, kContract + "recursion limit exceeded at line 1 column 128"},
      {huge_question, kNoCards},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.substr(0, 40));
    EXPECT_EQ(testing::result_text(parse_answer_cards_reply_text(c.reply), encode_answer_cards_result), c.expected);
  }
  auto read = parse_answer_cards_reply_text(R"({"cards":[{"question":"q","answer":"a"}]})");
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (std::vector<AnswerCardDraft>{{"q", "a"}}));
}

}  // namespace
}  // namespace tamrel
