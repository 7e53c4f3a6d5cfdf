#include "decks/deck_reads.h"

#include <gtest/gtest.h>

#include "tests/decks/deck_library_fixture.h"

namespace tamrel {
namespace {

using testing::hex_id;

class DeckGenerationReads : public testing::DeckLibraryTest {};
class StudyTargetDeckChecks : public testing::DeckLibraryTest {};

TEST_F(DeckGenerationReads, NameLeadsBackToExactlyTheExpectedActiveDeck) {
  add_deck(hex_id("1"), "Cells");
  add_deck(hex_id("2"), "cells");
  add_deck(hex_id("3"), "Archived", 0, "1");
  add_deck(hex_id("4"), "Twin");
  add_deck(hex_id("5"), "Twin");
  add_deck(hex_id("6"), "Other");
  const struct {
    const char* name;
    std::string expected_deck;
    const char* code;  // empty: accepted
  } cases[] = {
      {"Cells", hex_id("1"), ""},
      {"cells", hex_id("2"), ""},
      {"Archived", hex_id("3"), "document_generated_deck_missing"},
      {"Nothing", hex_id("1"), "document_generated_deck_missing"},
      {"Twin", hex_id("4"), "document_generated_deck_name_ambiguous"},
      {"Other", hex_id("1"), "document_generated_deck_name_ambiguous"},
  };
  for (const auto& c : cases) {
    auto resolved = resolve_generated_deck_by_name(library_, c.name, c.expected_deck);
    EXPECT_EQ(resolved.has_value() ? "" : resolved.error().code, c.code) << c.name;
  }
  EXPECT_EQ(*locked_read_deck_name(library_, hex_id("1")), std::optional<std::string>("Cells"));
  EXPECT_EQ(*locked_read_deck_name(library_, hex_id("3")), std::nullopt);
}

TEST_F(StudyTargetDeckChecks, ArchivedDecksExistButHoldNoStudyCards) {
  const std::string subject = hex_id("5");
  add_subject(subject, "Biology", 1000);
  add_deck(hex_id("1"), "Archived", 0, "1", "NULL", 1, "'" + subject + "'");
  add_deck(hex_id("2"), "Deleted", 0, "NULL", "1");
  add_note(hex_id("a1"), hex_id("1"));
  add_card(hex_id("c1"), hex_id("a1"), hex_id("1"));
  auto check = [&](auto&& read) {
    return database::with_connection(library_, [&](sqlite::Connection& connection) { return read(connection); });
  };
  EXPECT_EQ(*check([](auto& c) { return find_undeleted_deck(c, std::nullopt); }), std::nullopt);
  EXPECT_EQ(*check([&](auto& c) { return find_undeleted_deck(c, hex_id("1")); }), std::optional(hex_id("1")));
  EXPECT_EQ(*check([&](auto& c) { return find_undeleted_deck(c, hex_id("2")); }), std::nullopt);
  EXPECT_FALSE(*check([&](auto& c) { return subject_has_study_cards(c, subject); }));

  add_deck(hex_id("3"), "Active", 0, "NULL", "NULL", 1, "'" + subject + "'");
  add_note(hex_id("a3"), hex_id("3"), "q", "a", 1, "1");
  add_card(hex_id("c3"), hex_id("a3"), hex_id("3"));
  EXPECT_FALSE(*check([&](auto& c) { return subject_has_study_cards(c, subject); })) << "its note is deleted";
  add_note(hex_id("a4"), hex_id("3"));
  add_card(hex_id("c4"), hex_id("a4"), hex_id("3"), std::nullopt, "forward", ", suspended_at", ", 1");
  EXPECT_TRUE(*check([&](auto& c) { return subject_has_study_cards(c, subject); }));
}

}  // namespace
}  // namespace tamrel
