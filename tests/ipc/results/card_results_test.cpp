// The card, deck and import results: the search row with all 23 keys (its five nullable ones
// null, non-finite floats null, untagged as []), the small list records, the import report
// (unsigned counts in full, issues as a list, read back from its own text) and the deck export
// summary kept as text and read back.
#include "ipc/results/card_results.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/json/json.h"

namespace tamrel {
namespace {

CardSearchRowDto fresh_card() {
  CardSearchRowDto row;
  row.card_id = "c";
  row.note_id = "n";
  row.deck_id = "d";
  row.deck_name = "Biology / \"cells\"";
  row.card_type = "basic";
  row.card_label = "Card 1";
  row.front_text = "Q";
  row.back_text = "A";
  row.due_at = 1700000000000;
  row.created_at = -1;
  row.updated_at = 2;
  row.stability = 2.5;
  row.difficulty = 0.1;
  return row;
}

TEST(CardResults, SearchRowsWriteAll23KeysWithAbsentValuesNull) {
  EXPECT_EQ(json::encode(fresh_card()),
            R"({"cardId":"c","noteId":"n","deckId":"d","deckName":"Biology / \"cells\"","cardType":"basic",)"
            R"("cardLabel":"Card 1","frontText":"Q","backText":"A","tags":[],"dueAt":1700000000000,)"
            R"("lastReviewedAt":null,"reviewCount":0,"suspendedAt":null,"buriedUntil":null,)"
            R"("needsMorePractice":false,"createdAt":-1,"updatedAt":2,"intervalDays":0,"lapses":0,)"
            R"("stability":2.5,"difficulty":0.1,"sourceUnitKind":null,"sourceUnit":null})");

  CardSearchRowDto reviewed = fresh_card();
  reviewed.tags = {"t1", "t2"};
  reviewed.last_reviewed_at = 5;
  reviewed.suspended_at = 6;
  reviewed.buried_until = 7;
  reviewed.source_unit_kind = "page";
  reviewed.source_unit = 12;
  reviewed.stability = std::numeric_limits<double>::quiet_NaN();
  reviewed.difficulty = -std::numeric_limits<double>::infinity();
  auto written = json::parse(json::encode(reviewed));
  ASSERT_TRUE(written);
  const json::Object& object = written->as_object();
  EXPECT_EQ(object.size(), 23u);
  const struct {
    const char* key;
    json::Value value;
  } cases[] = {
      {"tags", json::Array{"t1", "t2"}}, {"lastReviewedAt", 5}, {"suspendedAt", 6},     {"buriedUntil", 7},
      {"sourceUnitKind", "page"},        {"sourceUnit", 12},    {"stability", nullptr}, {"difficulty", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(*object.find(c.key), c.value) << c.key;
}

TEST(CardResults, ListRecordsAreWrittenInOrder) {
  EXPECT_EQ(json::encode(std::vector<TagSummaryDto>{}), "[]");
  EXPECT_EQ(json::encode(std::vector<DuplicateCardDto>{}), "[]");
  const struct {
    std::string written;
    const char* expected;
  } cases[] = {
      {json::encode(TagSummaryDto{"t", "Tag", 1, 2, 3}),
       R"({"id":"t","name":"Tag","sourceNoteCount":1,"generatedCardCount":2,"studyableDueCount":3})"},
      {json::encode(MatchingCardDto{"c", "n", "d"}), R"({"cardId":"c","noteId":"n","deckId":"d"})"},
      {json::encode(DuplicateCardDto{"n", "d", "f", "b"}),
       R"({"noteId":"n","deckId":"d","frontText":"f","backText":"b"})"},
      {json::encode(DeckCardSummaryDto{"n", "c", "q", "a", 2, 0, true, 9}),
       R"({"noteId":"n","primaryCardId":"c","questionExcerpt":"q","answerExcerpt":"a","generatedCardCount":2,)"
       R"("imageCount":0,"reversible":true,"updatedAt":9})"},
      {json::encode(MorePdfFlashcardsResultDto{"doc", "d", 1, 2, 3}),
       R"({"documentId":"doc","deckId":"d","createdNoteCount":1,"createdCardCount":2,"skippedDuplicateCount":3})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.written, c.expected);
}

TEST(CardResults, ImportReportsAndExportSummariesReadBackWhatTheyWrite) {
  const ImportReport empty{};
  EXPECT_EQ(json::encode(empty),
            R"({"sourceCardCount":0,"importedCardCount":0,"skippedCardCount":0,"simplifiedCardCount":0,)"
            R"("nativeStyleCardCount":0,"typedAnswerCardCount":0,"nativeClozeCardCount":0,)"
            R"("clozeFallbackCardCount":0,"javascriptSalvagedCardCount":0,"issues":[],"omittedIssueCount":0})");

  ImportReport report;
  report.source_card_count = std::numeric_limits<std::uint64_t>::max();
  report.imported_card_count = 3;
  report.issues = {{"anki-1", "Script removed."}, {"anki-2", "Cloze \"kept\" as text."}};
  report.omitted_issue_count = 7;
  const std::string text = json::encode(report);
  EXPECT_NE(text.find(R"("sourceCardCount":18446744073709551615,)"), std::string::npos);
  EXPECT_NE(text.find(R"("issues":[{"sourceCardId":"anki-1","message":"Script removed."},)"), std::string::npos);
  EXPECT_EQ(json::decode_text<ImportReport>(text), report);
  EXPECT_EQ(json::decode_text<ImportReport>(R"({"sourceCardCount":-1})").error().message(),
            "invalid value: integer `-1`, expected u64 at line 1 column 21");

  const DeckExportSummary summary{12, -1};
  EXPECT_EQ(json::encode(summary), R"({"cardCount":12,"assetCount":-1})");
  EXPECT_EQ(json::decode_text<DeckExportSummary>(json::encode(summary)), summary);
  EXPECT_EQ(json::decode_text<DeckExportSummary>(R"({"cardCount":1})").error().message(),
            "missing field `assetCount` at line 1 column 15");
}

}  // namespace
}  // namespace tamrel
