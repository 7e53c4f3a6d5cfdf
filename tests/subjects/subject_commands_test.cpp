#include "subjects/subject_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "decks/deck_store.h"
#include "tests/decks/deck_library_fixture.h"

namespace tamrel {
namespace {

using testing::hex_id;

// Each refusal answered with its code and message, and nothing written.
struct Refusal {
  const char* name;
  std::function<std::optional<CommandError>()> call;
  CommandError expected;
};

class SubjectCommands : public testing::DeckLibraryTest {
 protected:
  std::string digest() {
    return text("SELECT group_concat(x, ';') FROM ("
                "SELECT revision || ',' || updated_at AS x FROM library_organization UNION ALL "
                "SELECT revision || ',' || updated_at FROM document_collection_organization UNION ALL "
                "SELECT id || name || sort_order || revision || updated_at FROM document_collections UNION ALL "
                "SELECT id || name || sort_order || COALESCE(subject_id, '-') || updated_at FROM decks)");
  }

  void expect_refusals(const std::vector<Refusal>& refusals) {
    for (const Refusal& refusal : refusals) {
      const std::string before = digest();
      EXPECT_EQ(refusal.call(), std::optional(refusal.expected)) << refusal.name;
      EXPECT_EQ(digest(), before) << refusal.name;
    }
  }

  void add_document(const std::string& id, std::string_view subject_id) {
    sql("INSERT INTO documents (id, title, original_filename, byte_size, sha256, source_relative_path, "
        "lifecycle_state, created_at, updated_at, subject_id) VALUES ('" + id + "', 'Doc', 'doc.pdf', 1, '" +
        std::string(64, id[0]) + "', 'documents/" + id + "', 'ready', 1, 1, " + std::string(subject_id) + ")");
  }

  template <class T>
  static std::optional<CommandError> error_of(const Result<T>& result) {
    if (result) return std::nullopt;
    return result.error();
  }
};
class DeckFolderCommands : public SubjectCommands {};

const CommandError kLibraryChanged{"library_organization_changed", "The library changed. Reload it and try again."};
const CommandError kDeckLibraryChanged{"library_organization_changed",
                                       "The deck library organization changed. Reload it and try again."};

TEST_F(SubjectCommands, ChecksComeInTheirOrderAndRefusalsChangeNothing) {
  const std::string s = hex_id("5");
  add_subject(s, "Biology", 1000);
  add_deck(hex_id("d1"), "Cells");
  const std::string x = hex_id("9");
  clock_.fail_with("clock stopped");
  expect_refusals({
      {"blank name before the clock", [&] { return error_of(create_subject(library_, {"   ", 0})); },
       {"invalid_subject_name", "Enter a subject name of 1 to 120 characters."}},
      {"library revision below one", [&] { return error_of(create_subject(library_, {"x", 0})); },
       {"invalid_revision", "The library revision is invalid."}},
      {"name before the subject revision", [&] { return error_of(rename_subject(library_, {s, " ", 0, 1})); },
       {"invalid_subject_name", "Enter a subject name of 1 to 120 characters."}},
      {"subject revision below one", [&] { return error_of(rename_subject(library_, {s, "x", 0, 0})); },
       {"invalid_revision", "The subject revision is invalid."}},
      {"subject identifier", [&] { return error_of(delete_subject(library_, {"s", 1, 1})); },
       {"invalid_identifier", "The subject identifier is invalid."}},
      {"deck identifier before subject identifier",
       [&] { return error_of(move_deck_to_subject(library_, {"d", std::string("s"), std::nullopt, 1})); },
       {"invalid_identifier", "The deck identifier is invalid."}},
      {"clock", [&] { return error_of(create_subject(library_, {"x", 1})); },
       {"invalid_system_clock", "clock stopped"}},
  });
  clock_.succeed();
  const std::int64_t current = library_revision();
  expect_refusals({
      {"library revision before the subject's",
       [&] { return error_of(rename_subject(library_, {s, "x", 7, current + 1})); }, kLibraryChanged},
      {"stale subject revision", [&] { return error_of(rename_subject(library_, {s, "x", 7, current})); },
       {"subject_changed", "This subject changed in another window. Reload it and try again."}},
      {"negative index from the row operation", [&] { return error_of(move_subject(library_, {s, -1, current})); },
       {"invalid_library_target", "The requested library position is no longer available."}},
      {"missing subject before missing deck",
       [&] { return error_of(move_deck_to_subject(library_, {x, x, std::nullopt, current})); },
       {"subject_not_found", "That subject no longer exists."}},
      {"missing deck", [&] { return error_of(move_deck_to_subject(library_, {x, std::nullopt, std::nullopt, current})); },
       {"deck_not_found", "That deck no longer exists."}},
      {"index past the end",
       [&] { return error_of(move_deck_to_subject(library_, {hex_id("d1"), s, 1, current})); },
       {"invalid_library_target", "The requested library position is no longer available."}},
  });
}

TEST_F(SubjectCommands, EachChangeAdvancesTheLibraryRevisionByOneAndAnswersTheView) {
  auto created = create_subject(library_, {" Chemistry ", 1});
  ASSERT_TRUE(created.has_value()) << created.error().message;
  EXPECT_EQ(created->library_revision, 2);
  const SubjectDto chemistry = created->subjects.at(0);
  EXPECT_EQ(std::tuple(chemistry.name, chemistry.sort_order, chemistry.revision, chemistry.created_at),
            std::tuple(std::string("Chemistry"), std::int64_t{1000}, std::int64_t{1}, kNow));

  auto renamed = rename_subject(library_, {chemistry.id, "Organic chemistry", 1, 2});
  ASSERT_TRUE(renamed.has_value());
  EXPECT_EQ(std::tuple(renamed->library_revision, renamed->subjects[0].name, renamed->subjects[0].revision),
            std::tuple(std::int64_t{3}, std::string("Organic chemistry"), std::int64_t{2}));
  auto moved = move_subject(library_, {chemistry.id, 0, 3});
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->library_revision, 4);
  EXPECT_EQ(moved->subjects[0].revision, 2);

  add_deck(hex_id("d1"), "Unfiled", 1000);  // the trigger: 5
  add_deck(hex_id("d2"), "Filed", 0, "NULL", "NULL", 1, "'" + chemistry.id + "'");  // 6
  add_document(hex_id("a"), "'" + chemistry.id + "'");
  auto deleted = delete_subject(library_, {chemistry.id, 2, 6});
  ASSERT_TRUE(deleted.has_value()) << deleted.error().message;
  EXPECT_EQ(std::tuple(deleted->library_revision, deleted->document_filing_revision, deleted->subjects.size()),
            std::tuple(std::int64_t{7}, std::int64_t{2}, 0u));
  EXPECT_EQ(deleted->decks, (std::vector<SubjectDeckPlacementDto>{{hex_id("d1"), std::nullopt, 1000},
                                                                  {hex_id("d2"), std::nullopt, 2000}}));
  EXPECT_EQ(deleted->documents, (std::vector<SubjectDocumentPlacementDto>{{hex_id("a"), std::nullopt}}));
}

TEST_F(SubjectCommands, FiveHundredSubjectsRefuseTheNextWithoutAdvancing) {
  sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
      "INSERT INTO document_collections (id, name, sort_order, created_at, updated_at) "
      "SELECT printf('%032x', i), 'S', i * 1000, 1, 1 FROM n");
  expect_refusals({{"the 501st subject", [&] { return error_of(create_subject(library_, {"More", 1})); },
                    {"too_many_subjects", "The library cannot hold more than 500 subjects."}},
                   {"the 501st folder", [&] { return error_of(create_deck_folder(library_, {"More", 1})); },
                    {"too_many_subjects", "The library cannot hold more than 500 subjects."}}});
}

TEST_F(DeckFolderCommands, ChecksComeInTheirOrderAndRefusalsChangeNothing) {
  const std::string folder = hex_id("5"), x = hex_id("9");
  add_subject(folder, "Biology", 1000);
  add_document(hex_id("a"), "'" + folder + "'");
  clock_.fail_with("clock stopped");
  expect_refusals({
      {"blank name before the revision", [&] { return error_of(create_deck_folder(library_, {" ", 0})); },
       {"invalid_deck_folder_name", "Enter a name for the folder."}},
      {"long name", [&] { return error_of(create_deck_folder(library_, {std::string(121, 'x'), 1})); },
       {"invalid_deck_folder_name", "Folder names cannot exceed 120 characters."}},
      {"organization revision", [&] { return error_of(create_deck_folder(library_, {"x", 0})); },
       {"invalid_revision", "The library organization revision is invalid."}},
      {"folder revision", [&] { return error_of(update_deck_folder(library_, {folder, "x", 0, 0})); },
       {"invalid_revision", "The deck folder revision is invalid."}},
      {"folder identifier", [&] { return error_of(delete_deck_folder(library_, {"f", 1, 1})); },
       {"invalid_identifier", "The deck folder identifier is invalid."}},
      {"negative index before the clock", [&] { return error_of(move_deck_folder(library_, {folder, -1, 1})); },
       {"invalid_library_target", "The requested library position is no longer available."}},
      {"negative deck index before the clock",
       [&] { return error_of(move_deck_in_library(library_, {x, std::nullopt, -1, 1})); },
       {"invalid_library_target", "The requested library position is no longer available."}},
  });
  clock_.succeed();
  expect_refusals({
      {"stale organization revision", [&] { return error_of(create_deck_folder(library_, {"x", 2})); },
       kDeckLibraryChanged},
      {"missing folder before missing deck", [&] { return error_of(move_deck_in_library(library_, {x, x, 0, 1})); },
       {"deck_folder_not_found", "That deck folder no longer exists."}},
      {"changed folder that holds documents", [&] { return error_of(delete_deck_folder(library_, {folder, 2, 1})); },
       {"deck_folder_changed", "This folder changed in another window. Reload it and try again."}},
      {"folder holding documents", [&] { return error_of(delete_deck_folder(library_, {folder, 1, 1})); },
       {"deck_folder_holds_documents",
        "This folder also holds documents or study materials. Delete it from Documents instead."}},
      {"renaming a missing folder", [&] { return error_of(update_deck_folder(library_, {x, "x", 1, 1})); },
       {"deck_folder_changed", "This folder changed in another window. Reload it and try again."}},
      {"deleting a missing folder", [&] { return error_of(delete_deck_folder(library_, {x, 1, 1})); },
       {"deck_folder_not_found", "That deck folder no longer exists."}},
      {"moving a missing folder", [&] { return error_of(move_deck_folder(library_, {x, 0, 1})); },
       {"deck_folder_not_found", "That deck folder no longer exists."}},
      {"index past the end", [&] { return error_of(move_deck_folder(library_, {folder, 1, 1})); },
       {"invalid_library_target", "The requested library position is no longer available."}},
  });
}

TEST_F(DeckFolderCommands, ChangesAnswerTheOrganizationAndAStaleViewIsRefused) {
  auto created = create_deck_folder(library_, {"  Biology ", 1});
  ASSERT_TRUE(created.has_value()) << created.error().message;
  const std::string folder = created->folders.at(0).id;
  EXPECT_EQ(std::tuple(created->revision, created->folders[0].name, created->folders[0].sort_order),
            std::tuple(std::int64_t{2}, std::string("Biology"), std::int64_t{1000}));

  clock_.set(kNow + 1);
  auto same_place = move_deck_folder(library_, {folder, 0, 2});
  ASSERT_TRUE(same_place.has_value());
  EXPECT_EQ(same_place->revision, 3);
  EXPECT_EQ(same_place->folders[0].updated_at, kNow) << "a folder on its own place is not written";

  auto deck = create_deck(library_, {"Cells", std::nullopt});  // the trigger: 4
  ASSERT_TRUE(deck.has_value());
  auto filed = move_deck_in_library(library_, {deck->id, folder, 0, 4});
  ASSERT_TRUE(filed.has_value()) << filed.error().message;
  EXPECT_EQ(filed->placements, (std::vector<DeckPlacementDto>{{deck->id, folder, 1000}}));
  // A second window still holding revision 4 is refused.
  EXPECT_EQ(update_deck_folder(library_, {folder, "Other", 1, 4}).error(), kDeckLibraryChanged);
  // Archiving elsewhere makes the held revision stale through the trigger.
  ASSERT_TRUE(set_deck_archived(library_, {deck->id, 1, true}).has_value());
  EXPECT_EQ(update_deck_folder(library_, {folder, "Other", 1, 5}).error(), kDeckLibraryChanged);

  auto renamed = update_deck_folder(library_, {folder, "Zoology", 1, 6});
  ASSERT_TRUE(renamed.has_value());
  EXPECT_EQ(std::tuple(renamed->revision, renamed->folders[0].name, renamed->folders[0].revision),
            std::tuple(std::int64_t{7}, std::string("Zoology"), std::int64_t{2}));
  auto deleted = delete_deck_folder(library_, {folder, 2, 7});
  ASSERT_TRUE(deleted.has_value()) << deleted.error().message;
  EXPECT_EQ(deleted->revision, 8);
  EXPECT_EQ(deleted->placements, (std::vector<DeckPlacementDto>{{deck->id, std::nullopt, 1000}}));
  EXPECT_EQ(integer("SELECT revision FROM document_collection_organization"), 1);
}

}  // namespace
}  // namespace tamrel
