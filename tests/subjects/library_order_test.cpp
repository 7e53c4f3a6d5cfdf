#include "subjects/library_order.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/decks/deck_library_fixture.h"

namespace tamrel {
namespace {

using testing::hex_id;

class SubjectRows : public testing::DeckLibraryTest {
 protected:
  template <class Operation>
  auto on_connection(Operation&& operation) {
    return database::with_connection(library_, [&](sqlite::Connection& connection) { return operation(connection); });
  }
  std::vector<std::string> subject_order() {
    std::vector<std::string> order;
    const auto rows = on_connection([](auto& c) { return list_subject_rows(c); });
    for (const SubjectDto& s : *rows) {
      order.push_back(s.name + "@" + std::to_string(s.sort_order));
    }
    return order;
  }
  std::vector<std::string> deck_order(const std::optional<std::string>& subject) {
    return *on_connection([&](auto& c) { return list_subject_deck_ids(c, subject, std::nullopt); });
  }
};
class LibraryOrder : public SubjectRows {};
class OrganizationRevision : public SubjectRows {};

TEST_F(SubjectRows, NamesAreTrimmedAndCountedInScalars) {
  const std::string greek = "\xCE\xB1";  // two bytes, one character
  const struct {
    std::string name;
    bool accepted;
  } cases[] = {{"  Chemistry ", true}, {"   ", false}, {std::string(120 * 1, 'x'), true},
               {std::string(121, 'x'), false}, {[&] { std::string s; for (int i = 0; i < 120; ++i) s += greek; return s; }(), true}};
  for (const auto& c : cases) {
    auto name = validate_subject_name(c.name);
    EXPECT_EQ(name.has_value(), c.accepted) << c.name;
    if (!c.accepted) {
      EXPECT_EQ(name.error(),
                CommandError("invalid_subject_name", "Enter a subject name of 1 to 120 characters."));
    }
  }
  EXPECT_EQ(*validate_subject_name("  Chemistry "), "Chemistry");
}

TEST_F(SubjectRows, InsertPlacesLastAndHoldsAtMostFiveHundredSubjects) {
  auto first = on_connection([&](auto& c) { return insert_subject_row(c, "First", kNow); });
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(subject_order(), (std::vector<std::string>{"First@1000"}));
  sql("UPDATE document_collections SET sort_order = 5000");
  add_subject(hex_id("1"), "Earlier", 1000);
  ASSERT_TRUE(on_connection([&](auto& c) { return insert_subject_row(c, "Next", kNow); }).has_value());
  EXPECT_EQ(subject_order(), (std::vector<std::string>{"Earlier@1000", "First@5000", "Next@6000"}));

  sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 496) "
      "INSERT INTO document_collections (id, name, sort_order, created_at, updated_at) "
      "SELECT printf('%032x', i + 100), 'S', 10000 + i, 1, 1 FROM n");
  ASSERT_EQ(integer("SELECT COUNT(*) FROM document_collections"), 499);
  EXPECT_TRUE(on_connection([&](auto& c) { return insert_subject_row(c, "500th", kNow); }).has_value());
  EXPECT_EQ(on_connection([&](auto& c) { return insert_subject_row(c, "501st", kNow); }).error(),
            CommandError("too_many_subjects", "The library cannot hold more than 500 subjects."));
}

TEST_F(SubjectRows, InsertAfterTheLargestPositionRefusesAnOverflow) {
  add_subject(hex_id("1"), "Last", std::numeric_limits<std::int64_t>::max() - 999);
  EXPECT_EQ(on_connection([&](auto& c) { return insert_subject_row(c, "Next", kNow); }).error().code,
            "library_order_too_large");
  EXPECT_EQ(integer("SELECT COUNT(*) FROM document_collections"), 1);
}

TEST_F(SubjectRows, NamesListInPositionThenIdentifierOrderAndExistenceIsChecked) {
  EXPECT_TRUE(on_connection([](auto& c) { return list_subject_names(c); })->empty());
  add_subject(hex_id("2"), "a", 1000);
  add_subject(hex_id("1"), "b", 1000);
  add_subject(hex_id("3"), "c", 500);
  EXPECT_EQ(*on_connection([](auto& c) { return list_subject_names(c); }),
            (std::vector<std::pair<std::string, std::string>>{{hex_id("3"), "c"}, {hex_id("1"), "b"}, {hex_id("2"), "a"}}));
  EXPECT_TRUE(on_connection([&](auto& c) { return ensure_subject_exists(c, hex_id("1")); }).has_value());
  EXPECT_EQ(on_connection([&](auto& c) { return ensure_subject_exists(c, hex_id("9")); }).error(),
            CommandError("subject_not_found", "That subject is no longer in the library."));
}

TEST_F(LibraryOrder, PositionKeysAreCheckedMultiplesOfOneThousand) {
  EXPECT_EQ(library_order_key(0), std::int64_t{1000});
  EXPECT_EQ(library_order_key(2), std::int64_t{3000});
  EXPECT_EQ(library_order_key(std::numeric_limits<std::int64_t>::max() / 1000 - 1),
            std::numeric_limits<std::int64_t>::max() / 1000 * 1000);
  EXPECT_EQ(library_order_key(std::numeric_limits<std::int64_t>::max() / 1000).error(),
            CommandError("library_order_too_large", "The library contains too many ordered items."));
}

TEST_F(LibraryOrder, MovingASubjectRenumbersOnlyTheKeysThatChange) {
  add_subject(hex_id("1"), "A", 1000);
  add_subject(hex_id("2"), "B", 2000);
  add_subject(hex_id("3"), "C", 3000);
  auto move = [&](const std::string& id, std::int64_t index) {
    return *on_connection([&](auto& c) { return move_subject_row(c, id, index, kNow); });
  };
  EXPECT_EQ(move(hex_id("2"), 0), SubjectChangeOutcome::Applied);
  EXPECT_EQ(subject_order(), (std::vector<std::string>{"B@1000", "A@2000", "C@3000"}));
  EXPECT_EQ(integer("SELECT updated_at FROM document_collections WHERE name = 'C'"), 1) << "its key did not change";
  EXPECT_EQ(integer("SELECT COUNT(*) FROM document_collections WHERE updated_at = " + std::to_string(kNow)), 2);
  EXPECT_EQ(integer("SELECT SUM(revision) FROM document_collections"), 3);
  EXPECT_EQ(move(hex_id("2"), 2), SubjectChangeOutcome::Applied);
  EXPECT_EQ(subject_order(), (std::vector<std::string>{"A@1000", "C@2000", "B@3000"}));
  EXPECT_EQ(move(hex_id("2"), 3), SubjectChangeOutcome::InvalidTarget);
  EXPECT_EQ(move(hex_id("2"), -1), SubjectChangeOutcome::InvalidTarget);
  EXPECT_EQ(move(hex_id("9"), -1), SubjectChangeOutcome::NotFound);
}

TEST_F(LibraryOrder, PlacingADeckRenumbersTheTargetAndTheListItLeft) {
  const std::string subject = "'" + hex_id("5") + "'";
  add_subject(hex_id("5"), "Biology", 1000);
  add_deck(hex_id("1"), "One", 10, "NULL", "NULL", 1, subject);
  add_deck(hex_id("2"), "Two", 20, "1", "NULL", 1, subject);  // archived decks keep their slot
  add_deck(hex_id("3"), "Unfiled", 5);
  add_deck(hex_id("4"), "Gone", 1, "NULL", "1", 1, subject);
  std::int64_t now = kNow;
  auto place = [&](const std::string& deck, std::optional<std::string> target, std::optional<std::int64_t> index) {
    return *on_connection([&](auto& c) { return place_deck(c, deck, target, index, now); });
  };
  EXPECT_EQ(place(hex_id("1"), hex_id("5"), std::nullopt), SubjectChangeOutcome::Applied);
  EXPECT_EQ(deck_order(hex_id("5")), (std::vector<std::string>{hex_id("2"), hex_id("1")}));
  EXPECT_EQ(integer("SELECT updated_at FROM decks WHERE id = '" + hex_id("3") + "'"), 1) << "No subject untouched";

  now = kNow + 1;
  EXPECT_EQ(place(hex_id("3"), hex_id("5"), 1), SubjectChangeOutcome::Applied);
  EXPECT_EQ(deck_order(hex_id("5")), (std::vector<std::string>{hex_id("2"), hex_id("3"), hex_id("1")}));
  EXPECT_EQ(integer("SELECT COUNT(*) FROM decks WHERE sort_order IN (1000, 2000, 3000) AND updated_at = " +
                    std::to_string(kNow + 1)),
            3);
  EXPECT_EQ(integer("SELECT revision FROM decks WHERE id = '" + hex_id("3") + "'"), 1);
  EXPECT_EQ(place(hex_id("3"), std::nullopt, 1), SubjectChangeOutcome::InvalidTarget);
  EXPECT_EQ(place(hex_id("4"), std::nullopt, 0), SubjectChangeOutcome::NotFound);
}

TEST_F(LibraryOrder, DeletingASubjectFilesItsDecksAfterTheUnfiledOnes) {
  const std::string subject = "'" + hex_id("5") + "'";
  add_subject(hex_id("5"), "Biology", 1000);
  add_deck(hex_id("1"), "Filed B", 2, "NULL", "NULL", 1, subject);
  add_deck(hex_id("2"), "Filed A", 1, "NULL", "NULL", 1, subject);
  add_deck(hex_id("3"), "Unfiled", 7);
  auto stale = on_connection([&](auto& c) { return delete_subject_row(c, hex_id("5"), 2, kNow); });
  EXPECT_EQ(*stale, SubjectChangeOutcome::Changed);
  EXPECT_EQ(*on_connection([&](auto& c) { return delete_subject_row(c, hex_id("5"), 1, kNow); }),
            SubjectChangeOutcome::Applied);
  EXPECT_EQ(deck_order(std::nullopt), (std::vector<std::string>{hex_id("3"), hex_id("2"), hex_id("1")}));
  EXPECT_EQ(text("SELECT group_concat(sort_order) FROM (SELECT sort_order FROM decks ORDER BY sort_order)"),
            "1000,2000,3000");
  EXPECT_EQ(integer("SELECT COUNT(*) FROM decks WHERE subject_id IS NULL AND updated_at = " + std::to_string(kNow)), 3);
}

TEST_F(OrganizationRevision, BumpComparesTheExpectedRevisionAndDeckTriggersAdvanceIt) {
  auto bump = [&](OrganizationKind kind, std::optional<std::int64_t> expected) {
    return *on_connection([&](auto& c) { return bump_organization_revision(c, kind, expected, kNow); });
  };
  EXPECT_FALSE(bump(OrganizationKind::Library, 2));
  EXPECT_TRUE(bump(OrganizationKind::Library, 1));
  EXPECT_TRUE(bump(OrganizationKind::Library, std::nullopt));
  EXPECT_EQ(library_revision(), 3);
  EXPECT_TRUE(bump(OrganizationKind::DocumentFiling, std::nullopt));
  EXPECT_EQ(integer("SELECT revision FROM document_collection_organization"), 2);
  EXPECT_EQ(on_connection([&](auto& c) { return advance_organization_revision(c, OrganizationKind::DocumentFiling, 1, kNow); })
                .error(),
            CommandError("document_filing_changed", "Document filing changed. Reload the library and try again."));

  add_deck(hex_id("1"), "Cells");
  EXPECT_EQ(library_revision(), 4);
  sql("UPDATE decks SET sort_order = 3, subject_id = NULL, updated_at = 9");
  sql("UPDATE decks SET archived_at = NULL");
  EXPECT_EQ(library_revision(), 4) << "moves and unchanged visibility fire nothing";
  sql("UPDATE decks SET archived_at = 2, updated_at = 20");
  sql("UPDATE decks SET deleted_at = 3");
  sql("DELETE FROM decks");
  EXPECT_EQ(library_revision(), 7);
  EXPECT_EQ(integer("SELECT updated_at FROM library_organization"), kNow) << "the larger of the two times";
}

}  // namespace
}  // namespace tamrel
