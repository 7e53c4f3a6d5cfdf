#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/questions/question_identity.h"
#include "tests/cards/questions/question_test_support.h"

namespace tamrel::cards {
namespace {

using namespace testing;

std::string true_false(bool correct, const std::string& extra = "") {
  return R"J({"schemaVersion":1,"question":{"kind":"true_false","statement":)J" + doc("S") + R"J(,"correct":)J" +
         (correct ? "true" : "false") + extra + "}}";
}

std::string grouping() {
  const auto item = [](char id, const char* text, char category) {
    return R"J({"item":{"id":")J" + id_of(id) + R"J(","content":)J" + doc(text) + R"J(},"categoryId":")J" +
           id_of(category) + "\"}";
  };
  return R"J({"schemaVersion":1,"question":{"kind":"grouping","prompt":)J" + doc("Sort") + R"J(,"categories":)J" +
         items_json({{id_of('a'), "Fruit"}, {id_of('b'), "Vegetable"}}) + R"J(,"items":[)J" + item('1', "Apple", 'a') +
         "," + item('2', "Leek", 'b') + "," + item('3', "Pear", 'a') + "]}}";
}

TEST(QuestionDerivedTexts, AnswerTexts) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {grouping(), "Fruit: Apple, Pear; Vegetable: Leek"},
      {ordering({{id_of('a'), "A"}, {id_of('b'), "B"}, {id_of('c'), "C"}}), "A → B → C"},
      {matching({{id_of('1'), "1"}, {id_of('2'), "2"}}, {{id_of('3'), "one"}, {id_of('4'), "two"}}), "1 → one; 2 → two"},
      {true_false(false), "False"},
      {true_false(false, R"J(,"correctedStatement":)J" + doc("It boils at 100 C.")), "False: It boils at 100 C."},
      {true_false(true, R"J(,"correctedStatement":)J" + doc("x")), "True"},
      {single_choice({{id_of('a'), "x"}, {id_of('b'), "  y  z "}}, id_of('b')), "y z"},
      {R"J({"schemaVersion":1,"question":{"kind":"select_all","prompt":)J" + doc("Q") + R"J(,"options":)J" +
           options_json({{id_of('a'), "x"}, {id_of('b'), "y"}, {id_of('c'), "z"}}) + R"J(,"correctOptionIds":[")J" +
           id_of('c') + "\",\"" + id_of('a') + "\"]}}",
       "x; z"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(question_answer_text(validated(text), "main").value(), expected) << text;
  EXPECT_EQ(outcome(question_answer_text(validated(true_false(true)), "other")),
            "invalid_question|The question presentation does not exist.");
}

TEST(QuestionDerivedTexts, FrontAndBackTexts) {
  const std::string image = R"J({"type":"doc","content":[{"type":"image","attrs":{"assetId":")J" + id_of('e') +
                            R"J(","src":"study-asset://)J" + id_of('e') + R"J("}}]})J";
  struct Case {
    std::string text;
    std::string front;
    std::string back;
  };
  const std::vector<Case> cases = {
      {true_false(false), "S", "False"},
      {true_false(true, R"J(,"explanation":)J" + doc("y") + R"J(,"correctedStatement":)J" + doc("x")), "S", "True\nx\ny"},
      {ordering({{id_of('a'), "A"}, {id_of('b'), "B"}}), "Order\nA\nB", ""},
      // The back text lists rationales and the explanation but never which option is right;
      // a blank rationale is dropped and an image option contributes its marker.
      {R"J({"schemaVersion":1,"question":{"kind":"single_choice","prompt":)J" + doc("Q") + R"J(,"options":[{"id":")J" +
           id_of('a') + R"J(","content":)J" + image + R"J(,"rationale":)J" + doc("because") + R"J(},{"id":")J" +
           id_of('b') + R"J(","content":)J" + doc("y") + R"J(,"rationale":)J" + doc(" ") +
           R"J(}],"correctOptionId":")J" + id_of('a') + R"J(","explanation":)J" + doc("E") + "}}",
       "Q\n[Image]\ny", "because\nE"},
  };
  for (const Case& c : cases) {
    auto texts = question_display_texts(validated(c.text));
    ASSERT_TRUE(texts) << outcome(texts);
    EXPECT_EQ(texts->first, c.front) << c.text;
    EXPECT_EQ(texts->second, c.back) << c.text;
  }
  EXPECT_EQ(question_search_text({std::string(199'999, 'x'), ""}).value().size(), 199'999u);
  EXPECT_EQ(question_search_text({std::string(199'998, 'x'), "y"}).value().size(), 200'000u);
  EXPECT_EQ(outcome(question_search_text({std::string(199'999, 'x'), "y"})),
            "invalid_question|The question's searchable text is too large.");
}

}  // namespace
}  // namespace tamrel::cards
