#include "cards/content/package_note.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/writer.h"
#include "cards/content/duplicate_hash.h"
#include "tests/cards/content/content_test_support.h"

namespace tamrel::cards {
namespace {

using testing::doc_of;
using testing::outcome;
using testing::paragraph;
using testing::parse_json;

PackageNote recall_note(std::string_view front, std::string_view back) {
  PackageNote note;
  note.note_type = "basic";
  note.content_format = "tiptap-json";
  note.front_doc = doc_of(paragraph(front));
  note.back_doc = doc_of(paragraph(back));
  note.front_text = "stale";
  note.back_text = "stale";
  return note;
}

std::string question_text() {
  const std::string a(32, 'a');
  const std::string b(32, 'b');
  const std::string d = std::string(R"J({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":")J");
  return R"J({"question":{"correctOptionId":")J" + a + R"J(","kind":"single_choice","prompt":)J" + d + R"J(Q"}]}]},"options":[{"id":")J" + a +
         R"J(","content":)J" + d + R"J(x"}]}]}},{"id":")J" + b + R"J(","content":)J" + d + R"J(y"}]}]}}]},  "schemaVersion":1})J";
}

PackageNote interactive_note() {
  PackageNote note;
  note.note_type = "interactive";
  note.content_format = "question-json";
  note.question_definition = question_text();
  note.duplicate_hash = "foreign";
  return note;
}

TEST(DeckPackageNote, ClassificationRefusals) {
  struct Case {
    PackageNote note;
    std::string expected;
  };
  std::vector<Case> cases;
  PackageNote basic_with_question = recall_note("q", "a");
  basic_with_question.question_definition = question_text();
  cases.push_back({basic_with_question, "invalid_deck_package|A recall note contains a typed question payload."});
  PackageNote basic_as_question = recall_note("q", "a");
  basic_as_question.content_format = "question-json";
  cases.push_back({basic_as_question, "invalid_deck_package|A recall note contains a typed question payload."});
  PackageNote with_front = interactive_note();
  with_front.front_doc = doc_of(paragraph("q"));
  cases.push_back({with_front, "invalid_deck_package|An interactive note has competing content owners."});
  PackageNote reversed = interactive_note();
  reversed.reverse_enabled = 1;
  cases.push_back({reversed, "invalid_deck_package|An interactive note has competing content owners."});
  PackageNote cloze = interactive_note();
  cloze.cloze_source = "{{c1::x}}";
  cases.push_back({cloze, "invalid_deck_package|An interactive note has competing content owners."});
  PackageNote missing = interactive_note();
  missing.question_definition.reset();
  cases.push_back({missing, "invalid_deck_package|An interactive note is missing its definition."});
  PackageNote broken = interactive_note();
  broken.question_definition = "{}";
  cases.push_back({broken, "invalid_question|The question has an unsupported or malformed structure."});
  cases.push_back({recall_note(" ", "a"), "invalid_deck_package|Add text or an image to the question side."});
  for (const Case& c : cases) EXPECT_EQ(outcome(prepare_package_note(c.note)), c.expected) << c.expected;
}

TEST(DeckPackageNote, DerivedColumnsAreRecomputed) {
  PackageNote note = recall_note("Capital of", "Paris");
  note.front_doc = parse_json(R"J({ "type" : "doc", "content" : [ {"type":"paragraph","content":[{"text":"Capital of","type":"text"}]} ] })J");
  note.duplicate_hash = "ffffffffffffffff";
  auto prepared = prepare_package_note(note);
  ASSERT_TRUE(prepared) << outcome(prepared);
  EXPECT_EQ(prepared->front_text, "Capital of");
  EXPECT_EQ(prepared->back_text, "Paris");
  EXPECT_EQ(json::write(*prepared->front_doc),
            R"J({"type":"doc","content":[{"type":"paragraph","content":[{"text":"Capital of","type":"text"}]}]})J");
  // A foreign hash is replaced by the hash of the note's own texts.
  EXPECT_EQ(prepared->duplicate_hash, recall_duplicate_hash("Capital of", "Paris"));
  EXPECT_EQ(recall_duplicate_hash(" Capital of\tFRANCE ", "Paris"), "50300cfcdd6e5c07");
  EXPECT_EQ(card_duplicate_hash("a", "b"), card_duplicate_hash("a", "b"));
  EXPECT_NE(card_duplicate_hash("ab", "c"), card_duplicate_hash("a", "bc"));
  EXPECT_EQ(duplicate_comparison_text("ΟΔΟΣ ΣΑ"), "οδος σα");

  auto question = prepare_package_note(interactive_note());
  ASSERT_TRUE(question) << outcome(question);
  EXPECT_EQ(question->front_text, "Q\nx\ny");
  EXPECT_EQ(question->back_text, "");
  EXPECT_EQ(question->duplicate_hash.size(), 64u);
  EXPECT_TRUE(question->question_definition->starts_with(R"J({"schemaVersion":1,"question":{"kind":"single_choice",)J"));
}

}  // namespace
}  // namespace tamrel::cards
