// Release migration 6 on real libraries: the objects it adds, the refusal of a library that still
// holds organisation rows it would lose, and a second open that changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "database/library_open.h"
#include "database/release_lineage.h"
#include "database/release_schema.h"
#include "tests/database/schema_fixtures.h"
#include "tests/support/temporary_directory.h"

namespace tamrel::database {
namespace {

using testing::file_digest;
using testing::open_file;
using testing::query_int;
using testing::run_sql;
using tamrel::testing::TemporaryDirectory;

const OpenCheckRegistry kNoChecks;

LibrarySchema real_release_schema() {
  return LibrarySchema{PUBLIC_MIGRATIONS, &built_in_release_catalogue(), &kNoChecks,
                       &document_canonical::refusing_document_evidence_writer(), &stage_release_conversion};
}

// A file library at release 5, the version just before subjects.
void build_release_five(const std::filesystem::path& path, const LibrarySchema& schema) {
  auto connection = open_file(path);
  run_sql(connection, "BEGIN IMMEDIATE");
  run_sql(connection, schema.release->baseline_sql);
  ASSERT_TRUE(set_release_lineage(connection, schema).has_value());
  for (const ReleaseMigration& migration : schema.release->migrations) {
    if (migration.version > 5) break;
    auto applied = apply_release_migration(connection, migration, schema);
    ASSERT_TRUE(applied.has_value()) << applied.error();
  }
  run_sql(connection, "COMMIT");
}

TEST(ReleaseSixSchema, MigrationAddsTheSubjectColumnsTablesAndIndexes) {
  const LibrarySchema schema = real_release_schema();
  TemporaryDirectory scratch;
  const auto path = scratch / "library.sqlite3";
  build_release_five(path, schema);
  auto connection = open_file(path);
  ASSERT_EQ(migrate_release_database(connection, schema), true);
  for (const char* object : {"document_study_ranges", "card_merges", "subject_filing_reviews", "decks_subject_sort",
                             "documents_subject", "card_merges_surviving", "document_study_ranges_follow_filing",
                             "document_study_exclusions", "document_study_exclusions_follow_filing"}) {
    EXPECT_EQ(query_int(connection, "SELECT COUNT(*) FROM sqlite_schema WHERE name = '" + std::string(object) + "'"), 1)
        << object;
  }
  EXPECT_EQ(query_int(connection, "SELECT COUNT(*) FROM pragma_table_info('decks') WHERE name = 'subject_id'"), 1);
  EXPECT_EQ(query_int(connection, "SELECT COUNT(*) FROM pragma_table_info('documents') WHERE name = 'subject_id'"), 1);
}

// A card merge is one level deep and never joins a card to itself.
TEST(ReleaseSixSchema, CardMergeTriggersRefuseChainsAndSelfMerges) {
  const LibrarySchema schema = real_release_schema();
  TemporaryDirectory scratch;
  const auto path = scratch / "library.sqlite3";
  build_release_five(path, schema);
  auto connection = open_file(path);
  ASSERT_EQ(migrate_release_database(connection, schema), true);
  run_sql(connection,
          "INSERT INTO decks (id, name, created_at, updated_at) VALUES ('" + std::string(32, 'd') + "', 'D', 1, 1);");
  for (char card : {'a', 'b', 'c'}) {
    const std::string id(32, card);
    run_sql(connection, "INSERT INTO notes (id, deck_id, front_doc, back_doc, front_text, back_text, created_at, "
                        "updated_at) VALUES ('" + id + "', '" + std::string(32, 'd') + "', '{}', '{}', 'q', 'a', 1, 1);"
                        "INSERT INTO cards (id, note_id, deck_id, created_at, updated_at) VALUES ('" + id + "', '" + id +
                        "', '" + std::string(32, 'd') + "', 1, 1);");
  }
  const std::string a(32, 'a'), b(32, 'b'), c(32, 'c');
  auto merge = [&](const std::string& retired, const std::string& surviving) {
    return connection.exec_batch("INSERT INTO card_merges VALUES ('" + retired + "', '" + surviving + "', 1)");
  };
  EXPECT_FALSE(merge(a, a).has_value());
  EXPECT_TRUE(merge(a, b).has_value());
  EXPECT_FALSE(merge(b, c).has_value()) << "a survivor cannot be retired";
  EXPECT_FALSE(merge(c, a).has_value()) << "a retired card cannot survive";
}

TEST(ReleaseSixSchema, LibraryHoldingOrganisationRowsIsRefusedUnchanged) {
  const struct {
    const char* name;
    std::string legacy;
    bool refused;
  } cases[] = {
      {"deck folder row", "CREATE TABLE deck_folders (id TEXT); INSERT INTO deck_folders VALUES ('f');", true},
      {"membership row",
       "CREATE TABLE document_collection_memberships (id TEXT); INSERT INTO document_collection_memberships VALUES "
       "('m');",
       true},
      {"range row", "CREATE TABLE document_collection_ranges (id TEXT); INSERT INTO document_collection_ranges VALUES (1);",
       true},
      {"deck in a folder",
       "ALTER TABLE decks ADD COLUMN folder_id TEXT; INSERT INTO decks (id, name, created_at, updated_at, folder_id) "
       "VALUES ('d', 'D', 1, 1, 'f');",
       true},
      {"nested collection",
       "ALTER TABLE document_collections ADD COLUMN parent_id TEXT; INSERT INTO document_collections (id, name, "
       "sort_order, created_at, updated_at, parent_id) VALUES ('" + std::string(32, 'c') + "', 'C', 1000, 1, 1, 'p');",
       true},
      {"empty legacy tables and null columns",
       "CREATE TABLE deck_folders (id TEXT); ALTER TABLE decks ADD COLUMN folder_id TEXT; INSERT INTO decks (id, name, "
       "created_at, updated_at) VALUES ('d', 'D', 1, 1);",
       false},
  };
  const LibrarySchema schema = real_release_schema();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory scratch;
    const auto path = scratch / "library.sqlite3";
    build_release_five(path, schema);
    {
      auto connection = open_file(path);
      run_sql(connection, c.legacy);
    }
    const std::string before = file_digest(path);
    {
      auto connection = open_file(path);
      auto migrated = migrate_release_database(connection, schema);
      EXPECT_EQ(!migrated.has_value(), c.refused);
      if (c.refused) {
        EXPECT_EQ(migrated.error(),
                  "This library still holds deck folders or collection memberships that this Tamrel build cannot "
                  "turn into subjects yet. The database was not modified.");
        EXPECT_EQ(query_int(connection, "PRAGMA user_version"), 5);
      }
    }
    if (c.refused) {
      EXPECT_EQ(file_digest(path), before);
    }
  }
}

TEST(ReleaseSixSchema, SecondOpenOfAMigratedLibraryChangesNothing) {
  TemporaryDirectory scratch;
  const auto path = scratch / "library.sqlite3";
  {
    auto first = open_library_database(path, sqlite::ConnectionOrigin::own);
    ASSERT_TRUE(first.has_value()) << first.error();
  }
  const std::string after_first = file_digest(path);
  {
    auto second = open_library_database(path, sqlite::ConnectionOrigin::own);
    ASSERT_TRUE(second.has_value()) << second.error();
  }
  EXPECT_EQ(file_digest(path), after_first);
}

}  // namespace
}  // namespace tamrel::database
