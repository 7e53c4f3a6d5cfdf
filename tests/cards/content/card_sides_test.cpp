#include "cards/content/card_sides.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/writer.h"
#include "tests/cards/content/content_test_support.h"

namespace tamrel::cards {
namespace {

using testing::doc_of;
using testing::outcome;
using testing::paragraph;
using testing::parse_json;

const std::string kAsset = "0123456789abcdef0123456789abcdef";
const std::string kItemA = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
const std::string kItemB = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";

std::string image() {
  return R"J({"type":"image","attrs":{"assetId":")J" + kAsset + R"J(","src":"study-asset://)J" + kAsset + "\"}}";
}

struct Item {
  std::string id;
  bool checked;
};

std::string checklist(const std::vector<Item>& items, std::string_view mode = "answer_key") {
  std::string text = R"J({"type":"taskList","attrs":{"mode":")J" + std::string(mode) + R"J("},"content":[)J";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += ",";
    text += R"J({"type":"taskItem","attrs":{"checked":)J" + std::string(items[i].checked ? "true" : "false") +
            R"J(,"itemId":")J" + items[i].id + R"J("},"content":[)J" + paragraph(items[i].id.substr(0, 1)) + "]}";
  }
  return text + "]}";
}

Result<CardSides> sides(const std::string& question, const std::string& answer) {
  return validate_card_sides(doc_of(question), doc_of(answer), "", "");
}

TEST(CardSides, DerivedTextsAndAssets) {
  auto result = sides(image(), paragraph("4"));
  ASSERT_TRUE(result) << outcome(result);
  EXPECT_EQ(result->question_text, "");
  EXPECT_EQ(result->question_assets, std::vector<std::string>{kAsset});
  EXPECT_EQ(result->answer_text, "4");
  EXPECT_EQ(result->answer_json, R"J({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"4"}]}]})J");

  const std::vector<std::pair<std::string, std::string>> texts = {
      {R"J({"type":"paragraph","content":[{"type":"text","text":"a"},{"type":"hardBreak"},{"type":"text","text":"b"}]})J",
       "a\nb"},
      {R"J({"type":"taskList","content":[{"type":"taskItem","attrs":{"checked":true},"content":[)J" + paragraph("x") +
           R"J(]},{"type":"taskItem","attrs":{"checked":false},"content":[)J" + paragraph("y") + "]}]}",
       "[x] x\n[ ] y"},
      {R"J({"type":"table","content":[{"type":"tableRow","content":[{"type":"tableCell","content":[)J" + paragraph("p") +
           R"J(]},{"type":"tableCell","content":[)J" + paragraph("q") + "]}]}]}",
       "p\tq"},
      {paragraph("a   ") + "," + R"J({"type":"codeBlock","content":[{"type":"text","text":"  code"}]})J", "a\n  code"},
      {R"J({"type":"codeBlock","content":[{"type":"text","text":"  code"}]})J", "code"},
  };
  for (const auto& [blocks, expected] : texts) {
    auto derived = sides(blocks, paragraph("x"));
    ASSERT_TRUE(derived) << outcome(derived);
    EXPECT_EQ(derived->question_text, expected) << blocks;
  }

  auto audio = validate_card_sides(
      parse_json(R"J({"type":"doc","attrs":{"schemaVersion":3},"content":[{"type":"audio","attrs":{"assetId":")J" + kAsset +
                 R"J(","src":"study-asset://)J" + kAsset + R"J("}}]})J"),
      doc_of(paragraph("x")), "", "");
  ASSERT_TRUE(audio) << outcome(audio);
  EXPECT_EQ(audio->question_text, "[Audio]");
  EXPECT_EQ(audio->question_assets, std::vector<std::string>{kAsset});
}

TEST(CardSides, RefusalsInOrder) {
  const std::string big(200'001, 'x');
  EXPECT_EQ(outcome(validate_card_sides(doc_of(paragraph("q")), doc_of(paragraph("a")), big, "")),
            "card_text_too_large|The question text cannot exceed 200000 characters.");
  EXPECT_EQ(outcome(validate_card_sides(doc_of(paragraph("q")), doc_of(paragraph("a")), "", big)),
            "card_text_too_large|The answer text cannot exceed 200000 characters.");
  // Two text nodes of 100,001 characters each pass the node limit but not the side limit.
  const std::string half(100'001, 'y');
  EXPECT_EQ(outcome(sides(paragraph("x"), paragraph(half) + "," + paragraph(half))),
            "card_text_too_large|The answer text cannot exceed 200000 characters.");
  EXPECT_EQ(outcome(sides(R"J({"type":"paragraph"})J", paragraph("a"))),
            "empty_card_front|Add text or an image to the question side.");
  EXPECT_EQ(outcome(sides(paragraph("q"), paragraph(" \\t "))), "empty_card_back|Add text or an image to the answer side.");
  // A structural fault of the answer is reported before an empty question.
  EXPECT_EQ(outcome(sides(R"J({"type":"paragraph"})J", R"J({"type":"widget"})J")),
            "unsupported_card_content|The card contains an unsupported content node: widget.");
  EXPECT_EQ(outcome(sides(R"J({"type":"paragraph","content":[{"type":"text","text":"x","marks":[{"type":"link","attrs":{"href":"javascript:x"}}]}]})J",
                          paragraph("a"))),
            "invalid_link|Enter a complete http, https, mailto, or tel address.");
}

TEST(CardSides, TwoSizeLimitsPerSide) {
  // 500 formulas and five long paragraphs make a stored side of exactly 1,000,000 bytes; each
  // formula becomes a longer paragraph in the projection, which then passes 1,000,000 bytes.
  json::Value document = parse_json(R"J({"type":"doc","attrs":{"schemaVersion":3},"content":[]})J");
  json::Array& blocks = document.as_object().find("content")->as_array();
  for (int i = 0; i < 500; ++i) blocks.push_back(parse_json(R"J({"type":"blockMath","attrs":{"latex":"x"}})J"));
  for (int i = 0; i < 5; ++i) blocks.push_back(parse_json(paragraph("")));
  const std::size_t without_text = json::write(document).size();
  const std::size_t remaining = 1'000'000 - without_text;
  const auto set_texts = [&](std::size_t extra) {
    for (std::size_t i = 0; i < 5; ++i) {
      const std::size_t length = i < 4 ? remaining / 5 : remaining - 4 * (remaining / 5) + extra;
      blocks[500 + i].as_object().find("content")->as_array()[0]["text"] = json::Value(std::string(length, 'w'));
    }
  };
  set_texts(0);
  ASSERT_EQ(json::write(document).size(), 1'000'000u);
  EXPECT_EQ(outcome(validate_card_sides(document, doc_of(paragraph("a")), "", "")),
            "card_content_too_large|Each side of a flashcard must be smaller than 1 MB before images.");
  set_texts(1);
  EXPECT_EQ(outcome(validate_card_sides(document, doc_of(paragraph("a")), "", "")),
            "card_content_too_large|Each side must be smaller than 1 MB before managed assets.");
}

TEST(CardSides, AnswerChecklistPairings) {
  const std::string question = checklist({{kItemA, false}, {kItemB, false}});
  struct Case {
    std::string question;
    std::string answer;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {question, checklist({{kItemA, false}, {kItemB, true}}), "ok"},
      {question, checklist({{kItemA, true}}),
       "invalid_answer_checklist|The question and answer checklists must contain the same stable items."},
      {question, checklist({{kItemB, true}, {kItemA, false}}),
       "invalid_answer_checklist|The question and answer checklists must contain the same stable items."},
      {checklist({{kItemA, false}, {kItemB, true}}), checklist({{kItemA, false}, {kItemB, true}}),
       "invalid_answer_checklist|Question answer-checklist boxes must be empty. Copy the checklist to the answer again."},
      {question, checklist({{kItemA, false}, {kItemB, false}}),
       "invalid_answer_checklist|Mark at least one correct answer in each answer checklist."},
      {paragraph("q"), checklist({{kItemA, true}}),
       "invalid_answer_checklist|Copy each question answer-checklist to the answer before saving."},
      {checklist({{kItemA, false}}, "ordinary"), checklist({{kItemA, true}}, "ordinary"), "ok"},
      {checklist({{kItemA, false}, {kItemA, false}}), checklist({{kItemA, true}, {kItemA, true}}),
       "invalid_answer_checklist|Answer-checklist item identities must be unique."},
      {R"J({"type":"taskList","attrs":{"mode":"answer_key"},"content":[{"type":"taskItem","content":[{"type":"paragraph"}]}]})J",
       paragraph("a"), "invalid_answer_checklist|Every answer-checklist item needs attributes."},
      {R"J({"type":"taskList","attrs":{"mode":"answer_key"},"content":[{"type":"taskItem","attrs":{"checked":false},"content":[{"type":"paragraph"}]}]})J",
       paragraph("a"), "invalid_answer_checklist|Every answer-checklist item needs a stable identity."},
      // A checklist nested in an ordinary task list is collected and paired like any other.
      {R"J({"type":"taskList","content":[{"type":"taskItem","attrs":{"checked":false},"content":[{"type":"paragraph"},)J" +
           checklist({{kItemA, false}}) + "]}]}",
       checklist({{kItemA, true}}), "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(sides(c.question, c.answer)), c.expected) << c.question << " / " << c.answer;
}

}  // namespace
}  // namespace tamrel::cards
