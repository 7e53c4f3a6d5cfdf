#include "subjects/subject_library_view.h"

#include <gtest/gtest.h>

#include "base/json/codec.h"
#include "subjects/subject_commands.h"
#include "tests/decks/deck_library_fixture.h"

namespace tamrel {
namespace {

using testing::hex_id;

class SubjectLibraryView : public testing::DeckLibraryTest {};

TEST_F(SubjectLibraryView, EmptyLibraryAnswersBothRevisionsAtOne) {
  EXPECT_EQ(json::encode(*get_subject_library(library_)),
            R"({"libraryRevision":1,"documentFilingRevision":1,"subjects":[],"decks":[],"documents":[],)"
            R"("studyRanges":[],"leftOutDocumentIds":[],"checkTheseCount":0})");
  EXPECT_EQ(json::encode(*get_deck_library_organization(library_)), R"({"revision":1,"folders":[],"placements":[]})");
}

TEST_F(SubjectLibraryView, ListsSubjectsAndLiveDecksInLibraryOrder) {
  add_subject(hex_id("2"), "beta", 1000);
  add_subject(hex_id("1"), "Beta", 1000);
  add_subject(hex_id("3"), "Alpha", 1000);
  add_deck(hex_id("d1"), "Unfiled", 1000);
  add_deck(hex_id("d2"), "Filed", 1000, "5", "NULL", 1, "'" + hex_id("2") + "'");
  add_deck(hex_id("d3"), "Deleted", 0, "NULL", "5");
  const SubjectLibraryDto view = *get_subject_library(library_);
  std::vector<std::string> subjects;
  for (const SubjectDto& s : view.subjects) subjects.push_back(s.id);
  EXPECT_EQ(subjects, (std::vector<std::string>{hex_id("3"), hex_id("1"), hex_id("2")}));
  EXPECT_EQ(view.decks, (std::vector<SubjectDeckPlacementDto>{{hex_id("d2"), hex_id("2"), 1000},
                                                              {hex_id("d1"), std::nullopt, 1000}}));
  const DeckLibraryOrganization organization = *get_deck_library_organization(library_);
  EXPECT_EQ(organization.revision, view.library_revision);
  EXPECT_EQ(organization.folders.size(), 3u);
  EXPECT_EQ(json::encode(organization.placements),
            R"([{"deckId":")" + hex_id("d2") + R"(","folderId":")" + hex_id("2") + R"(","sortOrder":1000},)"
            R"({"deckId":")" + hex_id("d1") + R"(","folderId":null,"sortOrder":1000}])");
}

TEST_F(SubjectLibraryView, CountsOnlyOpenItemsWhoseEntityStillGivesALabel) {
  add_subject(hex_id("1"), "Biology", 1000);
  add_deck(hex_id("d1"), "Live");
  add_deck(hex_id("d2"), "Deleted", 0, "NULL", "5");
  add_note(hex_id("a1"), hex_id("d1"), "q", "a", 1, "5");
  sql("INSERT INTO subject_filing_reviews (entity_kind, entity_id, reason, dismissed_at) VALUES "
      "('subject', '" + hex_id("1") + "', 'same_name_not_merged', NULL),"
      "('deck', '" + hex_id("d1") + "', 'followed_generated_deck', NULL),"
      "('deck', '" + hex_id("d2") + "', 'followed_generated_deck', NULL),"
      "('deck', '" + hex_id("d3") + "', 'followed_generated_deck', NULL),"
      "('note', '" + hex_id("a1") + "', 'sync_edited_retired_copy', NULL),"
      "('subject', '" + hex_id("9") + "', 'same_name_not_merged', 1)");
  EXPECT_EQ(get_subject_library(library_)->check_these_count, 3);
}

}  // namespace
}  // namespace tamrel
