// The card contract: each refusal with its card number and message, the order in which the checks
// run, the card import objects (multiple-choice composition, reverse setting), and the cloze
// blank placement rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/document_intelligence/contracts/generated_study_card.h"
#include "base/json/codec.h"
#include "base/json/writer.h"
#include "tests/support/repeated_text.h"
#include "tests/support/result_text.h"

namespace tamrel {
namespace {

using testing::repeated;

std::string rendered(const GeneratedStudyCard& card, std::uint64_t position = 0) {
  return testing::result_text(render_generated_card(card, position),
                              [](const json::Value& value) { return json::write(value); });
}
std::string cloze(std::string_view text, std::vector<std::string> blanks) {
  return testing::result_text(build_cloze_text(0, text, blanks), [](const std::string& out) { return out; });
}

const std::string kInvalid = "ai_document_output_invalid: Generated card ";

GeneratedBasicCard basic(std::string front, std::vector<std::string> tags = {}) {
  return GeneratedBasicCard{std::move(front), "back", std::move(tags)};
}

GeneratedMultipleChoiceCard choice(std::vector<std::string> options, std::uint64_t correct = 1) {
  return GeneratedMultipleChoiceCard{" What is 2+2? ", std::move(options), correct, " Because. ", {"math"}};
}

TEST(CardContract, TextAndTagRulesNameTheCardFromOne) {
  struct Case {
    std::string label;
    GeneratedStudyCard card;
    std::uint64_t position;
    std::string expected_tail;  // empty: accepted
  };
  const std::vector<std::string> tags32(32, "t");
  const std::vector<std::string> tags33(33, "t");
  const Case cases[] = {
      {"50,000 characters", basic(repeated("\xE2\x82\xAC", 50'000)), 0, ""},
      {"50,001 with white space surplus", basic(repeated("a", 50'000) + " "), 0,
       "1 has an empty, oversized, or invalid front field."},
      {"spaces only", basic("   "), 4, "5 has an empty, oversized, or invalid front field."},
      {"tab and line feed", basic("a\tb\nc"), 0, ""},
      {"carriage return", basic("a\r\nb"), 0, "1 has an empty, oversized, or invalid front field."},
      {"C1 control", basic("a\xC2\x85"), 0, "1 has an empty, oversized, or invalid front field."},
      {"32 tags", basic("f", tags32), 2, ""},
      {"33 tags", basic("f", tags33), 2, "3 contains too many tags."},
      {"tag starting #", basic("f", {"#x"}), 0, "1 contains an invalid tag."},
      {"# behind a space", basic("f", {" #x"}), 0, ""},
      {"65 characters before trimming", basic("f", {repeated("t", 60) + "     "}), 0, "1 contains an invalid tag."},
      {"tag with a tab", basic("f", {"a\tb"}), 0, "1 contains an invalid tag."},
      {"blank tag", basic("f", {" "}), 0, "1 contains an invalid tag."},
      {"back checked after front", GeneratedBasicCard{"f", "", {}}, 0,
       "1 has an empty, oversized, or invalid back field."},
      {"definition field names", GeneratedDefinitionCard{"", "d", {}}, 0,
       "1 has an empty, oversized, or invalid term field."},
      {"critical thinking field names", GeneratedCriticalThinkingCard{"p", " ", {}}, 0,
       "1 has an empty, oversized, or invalid answer field."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string out = rendered(c.card, c.position);
    if (c.expected_tail.empty()) {
      EXPECT_TRUE(out.starts_with("{\"type\":\"basic\"")) << out.substr(0, 120);
    } else {
      EXPECT_EQ(out, kInvalid + c.expected_tail);
    }
  }
}

TEST(CardContract, MultipleChoiceChecksRunInOrderAndComposeFrontAndBack) {
  const std::vector<std::string> good = {" 3 ", "4", "5", "22"};
  EXPECT_EQ(rendered(choice(good)),
            R"({"type":"basic","front":"What is 2+2?\n\nA. 3\nB. 4\nC. 5\nD. 22","back":"**Answer: B. 4**\n\nBecause.","reverseEnabled":false,"tags":["math"]})");
  const std::string shape = kInvalid + "1 must have four options and a correctIndex from 0 through 3.";
  EXPECT_EQ(rendered(choice({"a", "b", "c"})), shape);
  EXPECT_EQ(rendered(choice({"a", "b", "c", "d", "e"})), shape);
  EXPECT_EQ(rendered(choice(good, 4)), shape);
  // The shape is judged only after question, explanation and tags passed.
  GeneratedMultipleChoiceCard bad_tags = choice({"a", "b", "c"});
  bad_tags.tags = {"#no"};
  EXPECT_EQ(rendered(bad_tags), kInvalid + "1 contains an invalid tag.");
  GeneratedMultipleChoiceCard bad_explanation = choice({"a"}, 9);
  bad_explanation.explanation = "";
  EXPECT_EQ(rendered(bad_explanation), kInvalid + "1 has an empty, oversized, or invalid explanation field.");
  // Options: text rule under "options[i]", then duplicates by trimmed full lower case.
  EXPECT_EQ(rendered(choice({"A", "b", " a ", "d"})), kInvalid + "1 contains duplicate multiple-choice options.");
  EXPECT_EQ(rendered(choice({"ÉTÉ", "b", "été", "d"})), kInvalid + "1 contains duplicate multiple-choice options.");
  EXPECT_EQ(rendered(choice({"a", "b", " ", "d"})), kInvalid + "1 has an empty, oversized, or invalid options[2] field.");
}

TEST(CardContract, DefinitionCardsAreReversedAndClozeCardsKeepTheirMode) {
  EXPECT_EQ(rendered(GeneratedDefinitionCard{" osmosis ", "water moving", {}}),
            R"({"type":"basic","front":" osmosis ","back":"water moving","reverseEnabled":true,"tags":[]})");
  EXPECT_EQ(rendered(GeneratedCriticalThinkingCard{"why", "because", {"x"}}),
            R"({"type":"basic","front":"why","back":"because","reverseEnabled":false,"tags":["x"]})");
  EXPECT_EQ(rendered(GeneratedClozeCard{"the cat sat", {"sat", "cat"}, "all_together", {"t"}}),
            R"({"type":"cloze","text":"the {{c2::cat}} {{c1::sat}}","mode":"all_together","tags":["t"]})");
  EXPECT_EQ(rendered(GeneratedClozeCard{"the cat", {"cat"}, "One_At_A_Time", {}}),
            kInvalid + "1 has an unsupported cloze mode.");
  // The text is checked before the tags, the tags before the mode, the mode before the blanks.
  EXPECT_EQ(rendered(GeneratedClozeCard{"the cat", {}, "bad", {"#t"}}), kInvalid + "1 contains an invalid tag.");
  EXPECT_EQ(rendered(GeneratedClozeCard{"the cat", {}, "bad", {}}), kInvalid + "1 has an unsupported cloze mode.");
}

TEST(CardContract, ClozeBlanksArePlacedOnTheirFirstFreeOccurrence) {
  const std::string count = kInvalid + "1 must select between one and 4 cloze blanks.";
  const std::string invalid = kInvalid + "1 contains an invalid or duplicate cloze blank.";
  const std::string placement =
      kInvalid + "1 selected a cloze blank that is not an exact non-overlapping substring of its text.";
  struct Case {
    std::string text;
    std::vector<std::string> blanks;
    std::string expected;
  };
  const Case cases[] = {
      {"x x", {"x"}, "{{c1::x}} x"},
      {"the cat", {" cat "}, "the {{c1::cat}}"},
      {" a b ", {"b", "a"}, " {{c2::a}} {{c1::b}} "},
      {"aa aa", {"aa", "a"}, "{{c1::aa}} {{c2::a}}a"},
      {"ab", {"ab", "b"}, placement},
      {"a-a", {"a", "a-"}, placement},
      {"abc", {"abc", "abc"}, invalid},  // equal blanks are refused before any search
      {"x", {"missing", "missing"}, invalid},
      {"x", {"q"}, placement},
      {"x", {}, count},
      {"a b c d e", {"a", "b", "c", "d", "e"}, count},
      {"a {{b}}", {"{{b}}"}, invalid},
      {"a", {"  "}, invalid},
      {repeated("z", 200), {repeated("z", 161)}, invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(cloze(c.text, c.blanks), c.expected);
  }
  EXPECT_EQ(cloze(repeated("z", 160), {repeated("z", 160)}), "{{c1::" + repeated("z", 160) + "}}");
}

TEST(CardContract, CardsDecodeByTheirTypeWithDefaultsForClozeModeAndTags) {
  auto decoded = json::decode_text<std::vector<GeneratedStudyCard>>(
      R"([{"type":"cloze","text":"t x","blanks":["x"]},{"type":"basic","front":"f","back":"b","tags":["a"]}])",
      json::command_input_rules);
  ASSERT_TRUE(decoded) << decoded.error().message();
  ASSERT_EQ(decoded->size(), 2u);
  EXPECT_EQ(std::get<GeneratedClozeCard>((*decoded)[0]).mode, "one_at_a_time");
  EXPECT_TRUE(std::get<GeneratedClozeCard>((*decoded)[0]).tags.empty());
  auto unknown = json::decode_text<GeneratedStudyCard>(R"({"type":"basic","front":"f","back":"b","hint":"h"})");
  ASSERT_FALSE(unknown);
  EXPECT_NE(unknown.error().reason.find("unknown field `hint`"), std::string::npos) << unknown.error().reason;
  auto kind = json::decode_text<GeneratedStudyCard>(R"({"type":"essay","front":"f"})");
  ASSERT_FALSE(kind);
  EXPECT_NE(kind.error().reason.find("unknown variant `essay`"), std::string::npos) << kind.error().reason;
}

}  // namespace
}  // namespace tamrel
