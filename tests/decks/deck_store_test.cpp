#include "decks/deck_store.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>

#include "tests/decks/deck_library_fixture.h"

namespace tamrel {
namespace {

using testing::hex_id;

class DeckStore : public testing::DeckLibraryTest {};

std::string repeat(std::string_view unit, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += unit;
  return text;
}

TEST_F(DeckStore, NamesAreTrimmedOfUnicodeWhiteSpaceAndCountedInScalars) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // outside the Basic Multilingual Plane
  const struct {
    std::string name;
    std::optional<std::string> accepted;  // none: refused
    const char* message;
  } cases[] = {
      {repeat(emoji, 200), repeat(emoji, 200), ""},
      {repeat(emoji, 201), std::nullopt, "Deck names cannot exceed 200 characters."},
      {"\xC2\xA0\xC2\xA0", std::nullopt, "Enter a name for the deck."},
      {"\xE3\x80\x80", std::nullopt, "Enter a name for the deck."},
      {"\t\t\n", std::nullopt, "Enter a name for the deck."},
      {"  Cell  biology \xE3\x80\x80", "Cell  biology", ""},
  };
  for (const auto& c : cases) {
    auto name = validate_deck_name(c.name);
    if (c.accepted) {
      ASSERT_TRUE(name.has_value()) << c.name;
      EXPECT_EQ(*name, *c.accepted);
    } else {
      ASSERT_FALSE(name.has_value()) << c.name;
      EXPECT_EQ(name.error(), CommandError("invalid_deck_name", c.message));
    }
  }
  EXPECT_EQ(validate_deck_description(" \t" + std::string(2000, 'd') + "\n "), std::string(2000, 'd'));
  EXPECT_EQ(validate_deck_description(std::string(2001, 'd')).error(),
            CommandError("invalid_deck_description", "Deck descriptions cannot exceed 2000 characters."));
}

TEST_F(DeckStore, CreateAppendsAfterEveryLiveDeckAndAnswersAFreshSummary) {
  auto first = create_deck(library_, {"  First  ", std::nullopt});
  ASSERT_TRUE(first.has_value()) << first.error().message;
  EXPECT_EQ(*first, (DeckSummaryDto{first->id, "First", "", 0, 0, 0, std::nullopt, kNow, kNow, 1}));
  EXPECT_EQ(integer("SELECT sort_order FROM decks WHERE id = '" + first->id + "'"), 0);

  sql("UPDATE decks SET sort_order = 1");
  add_deck(hex_id("b"), "Archived", 7, "5");
  add_deck(hex_id("c"), "Deleted", 50, "NULL", "5");
  auto next = create_deck(library_, {"Next", "  about cells "});
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->description, "about cells");
  EXPECT_EQ(integer("SELECT sort_order FROM decks WHERE id = '" + next->id + "'"), 8);
}

TEST_F(DeckStore, CreateRefusesWithoutWritingAnything) {
  add_deck(hex_id("a"), "Last", std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(create_deck(library_, {"Overflow", std::nullopt}).error().code, "library_order_too_large");
  sql("DELETE FROM decks");
  EXPECT_EQ(create_deck(library_, {" ", std::nullopt}).error().code, "invalid_deck_name");
  clock_.fail_with("The system clock is before the Unix epoch: 1 ms.");
  EXPECT_EQ(create_deck(library_, {"Cells", std::nullopt}).error(),
            CommandError("invalid_system_clock", "The system clock is before the Unix epoch: 1 ms."));
  EXPECT_EQ(integer("SELECT COUNT(*) FROM decks"), 0);
}

TEST_F(DeckStore, UpdateChecksNameThenRevisionAndComparesTheStoredRevision) {
  auto deck = create_deck(library_, {"Cells", "old"});
  ASSERT_TRUE(deck.has_value());
  EXPECT_EQ(update_deck(library_, {deck->id, "x", std::nullopt, 0}).error(),
            CommandError("invalid_revision", "The deck revision is invalid."));
  EXPECT_EQ(update_deck(library_, {deck->id, " ", std::nullopt, 0}).error().code, "invalid_deck_name");
  EXPECT_EQ(update_deck(library_, {deck->id, "New", std::nullopt, 2}).error().code, "deck_changed");
  EXPECT_EQ(text("SELECT name FROM decks"), "Cells");

  clock_.set(kNow + 5);
  auto updated = update_deck(library_, {deck->id, " New ", std::nullopt, 1});
  ASSERT_TRUE(updated.has_value()) << updated.error().message;
  EXPECT_EQ(std::tuple(updated->name, updated->description, updated->revision, updated->updated_at),
            std::tuple(std::string("New"), std::string(""), std::int64_t{2}, kNow + 5));

  sql("UPDATE decks SET deleted_at = 1");
  EXPECT_EQ(update_deck(library_, {deck->id, "Again", std::nullopt, 2}).error().code, "deck_changed");
}

TEST_F(DeckStore, ArchiveStampsCardsAndEmptiesTheSearchIndexRestoreRebuildsIt) {
  auto deck = create_deck(library_, {"Cells", std::nullopt});
  ASSERT_TRUE(deck.has_value());
  add_note(hex_id("a1"), deck->id, "Mitochondria", "Powerhouse");
  add_note(hex_id("a2"), deck->id, "Ribosome", "Protein");
  add_card(hex_id("c1"), hex_id("a1"), deck->id, 0, "forward", ", suspended_at", ", 42");
  add_card(hex_id("c2"), hex_id("a2"), deck->id);
  sql("INSERT INTO tags VALUES ('" + hex_id("f") + "', 'Biology', 'biology', 1, 1);"
      "INSERT INTO note_tags VALUES ('" + hex_id("a1") + "', '" + hex_id("f") + "')");
  const std::int64_t revision_before = library_revision();

  clock_.set(kNow + 10);
  auto archived = set_deck_archived(library_, {deck->id, 1, true});
  ASSERT_TRUE(archived.has_value()) << archived.error().message;
  EXPECT_EQ(std::tuple(archived->archived_at, archived->revision, archived->studyable_due_count),
            std::tuple(std::optional<std::int64_t>(kNow + 10), std::int64_t{2}, std::int64_t{0}));
  EXPECT_EQ(integer("SELECT COUNT(*) FROM cards WHERE archive_suspended_at = " + std::to_string(kNow + 10)), 2);
  EXPECT_EQ(integer("SELECT suspended_at FROM cards WHERE id = '" + hex_id("c1") + "'"), 42);
  EXPECT_EQ(integer("SELECT COUNT(*) FROM card_search_fts"), 0);
  EXPECT_EQ(library_revision(), revision_before + 1);

  // A note deleted while the deck was archived gets no row back.
  sql("UPDATE notes SET deleted_at = 1 WHERE id = '" + hex_id("a2") + "'");
  auto restored = set_deck_archived(library_, {deck->id, 2, false});
  ASSERT_TRUE(restored.has_value()) << restored.error().message;
  EXPECT_EQ(restored->archived_at, std::nullopt);
  EXPECT_EQ(integer("SELECT COUNT(*) FROM cards WHERE archive_suspended_at IS NULL"), 2);
  EXPECT_EQ(integer("SELECT suspended_at FROM cards WHERE id = '" + hex_id("c1") + "'"), 42);
  EXPECT_EQ(text("SELECT note_id || ' ' || tags FROM card_search_fts WHERE card_search_fts MATCH 'biology'"),
            hex_id("a1") + " Biology");
  EXPECT_EQ(integer("SELECT COUNT(*) FROM card_search_fts"), 1);
  EXPECT_EQ(library_revision(), revision_before + 2);
}

TEST_F(DeckStore, ArchivingToTheCurrentStateChangesNothingButStillComparesTheRevision) {
  auto deck = create_deck(library_, {"Cells", std::nullopt});
  ASSERT_TRUE(deck.has_value());
  clock_.set(kNow + 10);
  auto same = set_deck_archived(library_, {deck->id, 1, false});
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(std::tuple(same->revision, same->updated_at), std::tuple(std::int64_t{1}, kNow));
  EXPECT_EQ(set_deck_archived(library_, {deck->id, 4, false}).error().code, "deck_changed");
  EXPECT_EQ(set_deck_archived(library_, {deck->id, 0, true}).error().code, "invalid_revision");
  EXPECT_EQ(set_deck_archived(library_, {hex_id("9"), 1, true}).error().code, "deck_not_found");
}

TEST_F(DeckStore, GetChecksTheIdentifierAndComparesItExactly) {
  const std::string id = hex_id("abc");
  add_deck(id, "Cells");
  EXPECT_EQ(get_deck(library_, id)->name, "Cells");
  EXPECT_EQ(get_deck(library_, hex_id("ABC")).error().code, "deck_not_found");
  for (const std::string& bad : {std::string(31, 'a'), std::string(33, 'a'), std::string(31, 'a') + "g"}) {
    EXPECT_EQ(get_deck(library_, bad).error(), CommandError("invalid_identifier", "The deck identifier is invalid."));
  }
  sql("UPDATE decks SET archived_at = 1");
  EXPECT_EQ(get_deck(library_, id)->archived_at, std::optional<std::int64_t>(1));
  sql("UPDATE decks SET deleted_at = 1");
  EXPECT_EQ(get_deck(library_, id).error().code, "deck_not_found");
}

// The schema's triggers keep one index row per live note of an active deck, with its tag names.
TEST_F(DeckStore, SearchIndexFollowsEveryNoteWriteThroughTheSchemaTriggers) {
  const std::string deck = hex_id("d1"), archived = hex_id("d2"), note = hex_id("a1");
  add_deck(deck, "Cells");
  add_deck(archived, "Old", 1, "5");
  auto row = [&] {
    return text("SELECT COALESCE((SELECT deck_id || '|' || question || '|' || answer || '|' || tags FROM card_search_fts "
                "WHERE rowid = (SELECT rowid FROM notes WHERE id = '" + note + "')), 'none')");
  };
  add_note(note, deck, "Mitochondria", "Powerhouse");
  EXPECT_EQ(row(), deck + "|Mitochondria|Powerhouse|");
  sql("INSERT INTO tags VALUES ('" + hex_id("f1") + "', 'Biology', 'biology', 1, 1);"
      "INSERT INTO tags VALUES ('" + hex_id("f2") + "', 'Cells', 'cells', 1, 1);"
      "INSERT INTO note_tags VALUES ('" + note + "', '" + hex_id("f1") + "');"
      "INSERT INTO note_tags VALUES ('" + note + "', '" + hex_id("f2") + "');");
  EXPECT_EQ(integer("SELECT COUNT(*) FROM card_search_fts WHERE card_search_fts MATCH 'tags:biology AND tags:cells'"), 1);
  sql("UPDATE tags SET name = 'Life' WHERE id = '" + hex_id("f1") + "';"
      "DELETE FROM note_tags WHERE tag_id = '" + hex_id("f2") + "';");
  EXPECT_EQ(row(), deck + "|Mitochondria|Powerhouse|Life");
  sql("UPDATE notes SET front_text = 'Ribosome'");
  EXPECT_EQ(row(), deck + "|Ribosome|Powerhouse|Life");
  sql("UPDATE notes SET deck_id = '" + archived + "'");
  EXPECT_EQ(row(), "none") << "a note moved into an archived deck";
  sql("UPDATE notes SET deck_id = '" + deck + "'");
  EXPECT_EQ(row(), deck + "|Ribosome|Powerhouse|Life");
  sql("UPDATE notes SET deleted_at = 1");
  EXPECT_EQ(row(), "none");
  sql("UPDATE notes SET deleted_at = NULL");
  sql("DELETE FROM note_tags; DELETE FROM notes;");
  EXPECT_EQ(integer("SELECT COUNT(*) FROM card_search_fts"), 0);
}

}  // namespace
}  // namespace tamrel
