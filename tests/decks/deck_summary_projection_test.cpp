#include "decks/deck_summary_projection.h"

#include <gtest/gtest.h>

#include "base/json/codec.h"
#include "decks/deck_store.h"
#include "tests/decks/deck_library_fixture.h"

namespace tamrel {
namespace {

using testing::hex_id;

class DeckSummaryProjection : public testing::DeckLibraryTest {
 protected:
  DeckSummaryDto summary(const std::string& id) {
    auto loaded = database::with_connection(
        library_, [&](sqlite::Connection& connection) { return load_deck_summary(connection, id); });
    EXPECT_TRUE(loaded.has_value()) << loaded.error().message;
    return loaded.value_or(DeckSummaryDto{});
  }
};

TEST_F(DeckSummaryProjection, CountsNotesCardsAndDueCardsOfTheDeckOnly) {
  const std::string deck = hex_id("d1"), other = hex_id("d2");
  add_deck(deck, "Cells");
  add_deck(other, "Other");
  add_note(hex_id("a1"), deck);
  add_card(hex_id("c1"), hex_id("a1"), deck, kNow);                       // due exactly now
  add_card(hex_id("c2"), hex_id("a1"), deck, kNow + 1, "reverse");        // due a millisecond later
  add_note(hex_id("a2"), deck);
  add_card(hex_id("c3"), hex_id("a2"), deck, 0, "forward", ", suspended_at", ", 1");  // suspended
  add_card(hex_id("c4"), hex_id("a2"), other, 0, "reverse");              // lies in another deck
  add_note(hex_id("a3"), deck, "q", "a", 1, "5");                         // deleted note
  add_card(hex_id("c5"), hex_id("a3"), deck, 0);
  add_note(hex_id("a4"), deck);
  add_card(hex_id("c6"), hex_id("a4"), deck, 0, "forward", ", buried_until", ", " + std::to_string(kNow));
  add_card(hex_id("c7"), hex_id("a4"), deck, 0, "reverse", ", buried_until", ", " + std::to_string(kNow + 1));
  add_note(hex_id("a5"), deck);
  add_card(hex_id("c8"), hex_id("a5"), deck, std::nullopt);               // no schedule

  const DeckSummaryDto cells = summary(deck);
  EXPECT_EQ(cells.source_note_count, 4);
  EXPECT_EQ(cells.generated_card_count, 6);
  EXPECT_EQ(cells.studyable_due_count, 2) << "the card due now and the one buried until exactly now";
  const DeckSummaryDto elsewhere = summary(other);
  EXPECT_EQ(std::tuple(elsewhere.source_note_count, elsewhere.generated_card_count, elsewhere.studyable_due_count),
            std::tuple(0, 0, 0));

  sql("UPDATE decks SET archived_at = 1 WHERE id = '" + deck + "'");
  EXPECT_EQ(summary(deck).studyable_due_count, 0);
}

TEST_F(DeckSummaryProjection, ListsActiveDecksFirstThenByPositionNameAndCreation) {
  add_deck(hex_id("1"), "Archived first", 0, "1");
  add_deck(hex_id("2"), "Banana", 5, "NULL", "NULL", 1);
  add_deck(hex_id("3"), "apple", 5, "NULL", "NULL", 2);
  add_deck(hex_id("4"), "Apple", 5, "NULL", "NULL", 1);
  add_deck(hex_id("5"), "Zed", 1);
  add_deck(hex_id("6"), "Deleted", 0, "NULL", "1");
  auto listed = list_decks(library_);
  ASSERT_TRUE(listed.has_value());
  std::vector<std::string> ids;
  for (const DeckSummaryDto& deck : *listed) ids.push_back(deck.id);
  EXPECT_EQ(ids, (std::vector<std::string>{hex_id("5"), hex_id("4"), hex_id("3"), hex_id("2"), hex_id("1")}));
}

TEST_F(DeckSummaryProjection, StudyDayFailuresAreAnsweredUnchanged) {
  add_deck(hex_id("1"), "Cells");
  sql("INSERT OR REPLACE INTO app_settings (key, value_json, updated_at) VALUES ('newDayStartHour', '24', 1)");
  EXPECT_EQ(list_decks(library_).error().code, "invalid_new_day_start_hour");
  sql("UPDATE app_settings SET value_json = '23' WHERE key = 'newDayStartHour'");
  clock_.fail_with("clock stopped");
  EXPECT_EQ(get_deck(library_, hex_id("1")).error(), CommandError("invalid_system_clock", "clock stopped"));
}

TEST_F(DeckSummaryProjection, ReadsStoredSummariesLeniently) {
  const std::string members =
      R"("id":"d","name":"n","description":"","sourceNoteCount":1,"generatedCardCount":2,"studyableDueCount":0,)"
      R"("createdAt":3,"updatedAt":4)";
  auto without_archive = json::decode_text<DeckSummaryDto>("{" + members + R"(,"revision":5,"extra":[1]})");
  ASSERT_TRUE(without_archive.has_value());
  EXPECT_EQ(*without_archive, (DeckSummaryDto{"d", "n", "", 1, 2, 0, std::nullopt, 3, 4, 5}));
  EXPECT_FALSE(json::decode_text<DeckSummaryDto>("{" + members + "}").has_value()) << "revision is required";
  EXPECT_FALSE(json::decode_text<DeckSummaryDto>("{" + members + R"(,"revision":5,"revision":6})").has_value());
  auto array = json::decode_text<DeckSummaryDto>(R"(["d","n","",1,2,0,7,3,4,5])");
  ASSERT_TRUE(array.has_value());
  EXPECT_EQ(array->archived_at, std::optional<std::int64_t>(7));
  EXPECT_EQ(json::encode(*array),
            R"({"id":"d","name":"n","description":"","sourceNoteCount":1,"generatedCardCount":2,)"
            R"("studyableDueCount":0,"archivedAt":7,"createdAt":3,"updatedAt":4,"revision":5})");
}

}  // namespace
}  // namespace tamrel
