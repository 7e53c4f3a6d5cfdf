#include "database/release_schema.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "base/hash.h"
#include "database/release_lineage.h"
#include "tests/support/temporary_directory.h"
#include "tests/database/schema_fixtures.h"

namespace tamrel::database {
namespace {

using testing::describe;
using testing::ledger_versions;
using testing::open_file;
using testing::query_int;
using testing::query_text;
using testing::run_sql;
using testing::TestReleaseCatalogue;
using testing::versions_from;
using tamrel::testing::TemporaryDirectory;

LibrarySchema release_schema(const ReleaseCatalogue& catalogue, const OpenCheckRegistry& checks) {
  return LibrarySchema{PUBLIC_MIGRATIONS, &catalogue, &checks, &document_canonical::refusing_document_evidence_writer(),
                       &stage_release_conversion};
}

int count_commit(void* commits) {
  ++*static_cast<int*>(commits);
  return 0;
}

// A release library at `version` built from the catalogue, migration by migration in one transaction.
void build_release_library(sqlite::Connection& connection, const LibrarySchema& schema, std::int64_t version) {
  run_sql(connection, "BEGIN IMMEDIATE");
  run_sql(connection, schema.release->baseline_sql);
  ASSERT_TRUE(set_release_lineage(connection, schema).has_value());
  for (const ReleaseMigration& migration : schema.release->migrations) {
    if (migration.version > version) break;
    auto applied = apply_release_migration(connection, migration, schema);
    ASSERT_TRUE(applied.has_value()) << applied.error();
  }
  run_sql(connection, "COMMIT");
}

TEST(ReleaseSchema, BuiltInRecordsCarryTheChecksumsOfTheirOwnTexts) {
  ASSERT_EQ(RELEASE_MIGRATIONS.size(), 25U);
  const std::vector<std::pair<std::string_view, std::string_view>> names_and_labels{
      {"selection_deck_operations", "selection-deck receipt"},
      {"deck_merge_operations", "deck-merge receipt"},
      {"study_target_generation_instructions", "StudyTarget generation-instruction"},
      {"review_event_scheduler_context", "review scheduler-context"},
      {"subjects", "subjects"},
      {"study_activity", "study activity"},
      {"document_annotations", "document annotation"},
      {"lessons", "lesson"},
      {"note_annotation_sources", "card mark link"},
      {"lesson_narration", "lesson narration"},
      {"study_guide_reading", "study guide reading"},
      {"lecture_exports", "lecture export"},
      {"annotated_pdf_exports", "annotated PDF export"},
      {"lecture_scripts", "lecture script"},
      {"speech_voices", "saved voice"},
      {"podcasts", "podcast"},
      {"notebooks", "notebook"},
      {"document_figures", "document figures"},
      {"notebook_assets", "notebook image"},
      {"material_ink", "material ink"},
      {"document_study_exclusions", "document study exclusions"},
      {"note_folders", "Notes folders"},
      {"tutor_turn_versions", "Tutor answer versions"},
      {"tutor_attachments", "Tutor attachments"},
      {"notebook_boards", "notebook boards"},
  };
  for (std::size_t i = 0; i < RELEASE_MIGRATIONS.size(); ++i) {
    const ReleaseMigration& migration = RELEASE_MIGRATIONS[i];
    SCOPED_TRACE(migration.version);
    EXPECT_EQ(migration.version, static_cast<std::int64_t>(i) + 2);
    EXPECT_EQ(migration.name, names_and_labels[i].first);
    EXPECT_EQ(migration.label, names_and_labels[i].second);
    EXPECT_EQ(migration.checksum, sha256_hex(migration.sql));
    EXPECT_EQ(find_release_migration(migration.version), &migration);
    if (migration.version >= 6) {
      EXPECT_TRUE(migration.sql.starts_with(fmt::format("-- Release migration {}: ", migration.version)));
    }
  }
  EXPECT_EQ(find_release_migration(1), nullptr);
  EXPECT_EQ(find_release_migration(27), nullptr);
  EXPECT_EQ(RELEASE_BASELINE_CHECKSUM, sha256_hex(RELEASE_BASELINE_SQL));
  EXPECT_TRUE(RELEASE_BASELINE_SQL.starts_with(
      "-- Tamrel 0.1 release schema baseline.\n"
      "-- Generated from the qualified tamrel-public-v1 schema-30 result.\n"
      "-- Historical public-v1 migrations remain compatibility input only;\n"
      "-- fresh 0.1 libraries execute this baseline directly.\n"
      "PRAGMA foreign_keys = ON;\n"));
  // Tables before indexes before seed rows, each seed block under its comment.
  const auto first_index = RELEASE_BASELINE_SQL.find("CREATE INDEX");
  EXPECT_LT(RELEASE_BASELINE_SQL.rfind("CREATE TABLE"), first_index);
  EXPECT_LT(RELEASE_BASELINE_SQL.rfind("CREATE INDEX"), RELEASE_BASELINE_SQL.find("INSERT INTO"));
  EXPECT_LT(RELEASE_BASELINE_SQL.find("CREATE TABLE app_settings"), RELEASE_BASELINE_SQL.find("CREATE TABLE documents"));
}

TEST(ReleaseSchema, FreshLibraryHoldsTheWholeLedgerAndTheSeedRows) {
  TemporaryDirectory scratch;
  auto connection = open_file(scratch / "library.sqlite3");
  auto created = initialize_release_baseline(connection);
  ASSERT_TRUE(created.has_value()) << created.error();
  EXPECT_EQ(ledger_versions(connection), versions_from(1, 26));
  EXPECT_EQ(query_text(connection, "SELECT name FROM schema_migrations WHERE version = 1"), "release_baseline");
  EXPECT_EQ(query_int(connection, "SELECT COUNT(*) FROM schema_migrations WHERE applied_at > 0"), 26);
  EXPECT_EQ(query_int(connection, "SELECT COUNT(*) FROM data_repairs"), 0);
  EXPECT_EQ(query_text(connection, "SELECT value FROM schema_metadata WHERE key = 'schema_lineage'"), "tamrel-release-v1");
  EXPECT_EQ(query_int(connection, "SELECT COUNT(*) FROM app_settings WHERE updated_at = 0"), 11);
  EXPECT_EQ(query_text(connection, "SELECT value_json FROM app_settings WHERE key = 'desiredRetention'"), "0.9");
  EXPECT_EQ(query_int(connection, "SELECT revision FROM library_organization WHERE singleton_id = 1"), 1);
  EXPECT_EQ(query_int(connection, "SELECT revision FROM document_collection_organization WHERE singleton_id = 1"), 1);
  EXPECT_EQ(inspect_release_schema(connection), std::int64_t{26});
  EXPECT_EQ(migrate_release_database(connection), false);
}

TEST(ReleaseSchema, OlderLibraryGetsEachMissingMigrationInItsOwnTransaction) {
  const TestReleaseCatalogue test_catalogue;
  const OpenCheckRegistry checks;
  const LibrarySchema schema = release_schema(test_catalogue.catalogue(), checks);
  TemporaryDirectory scratch;
  auto connection = open_file(scratch / "library.sqlite3");
  build_release_library(connection, schema, 12);
  ASSERT_EQ(inspect_release_schema(connection, schema), std::int64_t{12});

  int commits = 0;
  sqlite3_commit_hook(connection.handle(), count_commit, &commits);
  auto migrated = migrate_release_database(connection, schema);
  sqlite3_commit_hook(connection.handle(), nullptr, nullptr);
  EXPECT_EQ(migrated, true) << describe(migrated);
  EXPECT_EQ(commits, 14);
  EXPECT_EQ(ledger_versions(connection), versions_from(1, 26));
  EXPECT_EQ(query_int(connection, "PRAGMA user_version"), 26);
}

TEST(ReleaseSchema, FailedMigrationKeepsTheCommittedOnesAndTheNextRunContinues) {
  TestReleaseCatalogue test_catalogue;
  const OpenCheckRegistry checks;
  TemporaryDirectory scratch;
  auto connection = open_file(scratch / "library.sqlite3");
  build_release_library(connection, release_schema(test_catalogue.catalogue(), checks), 12);
  test_catalogue.replace_sql(20, "SELECT * FROM no_such_table;");
  auto failed = migrate_release_database(connection, release_schema(test_catalogue.catalogue(), checks));
  EXPECT_EQ(failed, std::unexpected(std::string("Could not apply release migration 20: no such table: no_such_table")));
  EXPECT_FALSE(connection.in_transaction());
  EXPECT_EQ(ledger_versions(connection), versions_from(1, 19));
  EXPECT_EQ(query_int(connection, "PRAGMA user_version"), 19);

  test_catalogue.replace_sql(20, "CREATE TABLE release_step_20 (value INTEGER);");
  EXPECT_EQ(migrate_release_database(connection, release_schema(test_catalogue.catalogue(), checks)), true);
  EXPECT_EQ(ledger_versions(connection), versions_from(1, 26));
}

TEST(ReleaseSchema, InspectionRefusesLedgersThatDoNotMatchTheBuild) {
  const TestReleaseCatalogue test_catalogue;
  const OpenCheckRegistry checks;
  const LibrarySchema schema = release_schema(test_catalogue.catalogue(), checks);
  struct Case {
    const char* label;
    std::int64_t built;
    std::string tamper;
    std::string refusal;
  };
  const std::vector<Case> cases{
      {"user_version 0", 26, "PRAGMA user_version = 0", "Release schema 0 is not supported by this Tamrel build."},
      {"user_version 27", 26, "PRAGMA user_version = 27", "Release schema 27 is not supported by this Tamrel build."},
      {"rows 1-10 with user_version 9", 10, "PRAGMA user_version = 9",
       "The release migration ledger does not match SQLite user_version. The database was not modified."},
      {"rows 1-9 and 11 with user_version 10", 11, "DELETE FROM schema_migrations WHERE version = 10; PRAGMA user_version = 10",
       "Release migration 10 is missing. The database was not modified."},
      {"row 7 with another checksum", 26,
       "UPDATE schema_migrations SET checksum = 'f' || substr(checksum, 2) WHERE version = 7",
       "Release migration 7 does not match this Tamrel build. The database was not modified."},
      {"a tampered baseline row", 26, "UPDATE schema_migrations SET checksum = upper(checksum) WHERE version = 1",
       "The release baseline ledger does not match this Tamrel build. The database was not modified."},
      {"a repair row", 26, "INSERT INTO data_repairs VALUES (1, 'canonical_semantic_chunk_hashes', 'x', 0, 0)",
       "The release repair ledger contains an unsupported repair. The database was not modified."},
      {"a lineage with a trailing blank", 26, "UPDATE schema_metadata SET value = value || ' '",
       "The release schema lineage does not match this Tamrel build."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TemporaryDirectory scratch;
    auto connection = open_file(scratch / "library.sqlite3");
    build_release_library(connection, schema, c.built);
    run_sql(connection, c.tamper);
    auto inspected = inspect_release_schema(connection, schema);
    EXPECT_EQ(inspected, std::unexpected(c.refusal)) << describe(inspected);
  }
}

TEST(ReleaseSchema, FailureWhileCreatingALibraryLeavesItEmpty) {
  TestReleaseCatalogue test_catalogue;
  test_catalogue.replace_sql(20, "CREATE TABLE release_step_20 (value INTEGER); SELECT no_column FROM release_step_20;");
  const OpenCheckRegistry checks;
  TemporaryDirectory scratch;
  auto connection = open_file(scratch / "library.sqlite3");
  auto created = initialize_release_baseline(connection, release_schema(test_catalogue.catalogue(), checks));
  EXPECT_EQ(created, std::unexpected(std::string("Could not apply release migration 20: no such column: no_column")))
      << describe(created);
  EXPECT_FALSE(connection.in_transaction());
  EXPECT_EQ(query_int(connection, "SELECT COUNT(*) FROM sqlite_schema"), 0);
  EXPECT_EQ(query_int(connection, "PRAGMA user_version"), 0);
}

TEST(ReleaseSchema, MigrationWhoseTextNoLongerMatchesItsChecksumIsNotRun) {
  const TestReleaseCatalogue test_catalogue;
  const OpenCheckRegistry checks;
  const LibrarySchema schema = release_schema(test_catalogue.catalogue(), checks);
  TemporaryDirectory scratch;
  auto connection = open_file(scratch / "library.sqlite3");
  build_release_library(connection, schema, 3);
  ReleaseMigration altered = test_catalogue.catalogue().migrations[2];
  altered.sql = "DROP TABLE schema_metadata;";
  run_sql(connection, "BEGIN IMMEDIATE");
  EXPECT_EQ(apply_release_migration(connection, altered, schema),
            std::unexpected(std::string("Bundled release migration 4 checksum mismatch.")));
  run_sql(connection, "ROLLBACK");
  EXPECT_TRUE(testing::table_exists(connection, "schema_metadata"));
}

}  // namespace
}  // namespace tamrel::database
