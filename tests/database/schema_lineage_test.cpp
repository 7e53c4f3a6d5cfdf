#include "database/schema_lineage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/entry.h"
#include "tests/support/temporary_directory.h"
#include "tests/database/schema_fixtures.h"

namespace tamrel::database {
namespace {

using testing::build_public_library;
using testing::file_digest;
using testing::open_file;
using testing::RecordingChecks;
using testing::run_sql;
using testing::synthetic_schema;
using testing::SyntheticPublicTable;
using tamrel::testing::TemporaryDirectory;

constexpr std::string_view kDisagree =
    "SQLite user_version and the migration ledger disagree or are empty. The database was not modified.";

TEST(SchemaLineage, ClassifiesFilesByTheirLineageRowOnly) {
  struct Case {
    const char* label;
    std::string setup;  // run on the file first; empty for a file that does not exist yet
    SchemaLineage expected;
  };
  const std::vector<Case> cases{
      {"missing file", "", {SchemaLineage::Kind::Empty, {}}},
      {"tables without schema_metadata", "CREATE TABLE t(a);", {SchemaLineage::Kind::PrePublic, {}}},
      {"schema_metadata without the lineage row", "CREATE TABLE schema_metadata(key TEXT PRIMARY KEY, value TEXT);",
       {SchemaLineage::Kind::Unsupported, "missing"}},
      {"later release lineage",
       "CREATE TABLE schema_metadata(key TEXT PRIMARY KEY, value TEXT);"
       "INSERT INTO schema_metadata VALUES ('schema_lineage', 'tamrel-release-v2');",
       {SchemaLineage::Kind::Unsupported, "tamrel-release-v2"}},
      {"trailing blank",
       "CREATE TABLE schema_metadata(key TEXT PRIMARY KEY, value TEXT);"
       "INSERT INTO schema_metadata VALUES ('schema_lineage', 'tamrel-release-v1 ');",
       {SchemaLineage::Kind::Unsupported, "tamrel-release-v1 "}},
      {"public lineage",
       "CREATE TABLE schema_metadata(key TEXT PRIMARY KEY, value TEXT);"
       "INSERT INTO schema_metadata VALUES ('schema_lineage', 'tamrel-public-v1');",
       {SchemaLineage::Kind::LegacyPublic, {}}},
      {"release lineage",
       "CREATE TABLE schema_metadata(key TEXT PRIMARY KEY, value TEXT);"
       "INSERT INTO schema_metadata VALUES ('schema_lineage', 'tamrel-release-v1');",
       {SchemaLineage::Kind::Release, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TemporaryDirectory scratch;
    auto connection = open_file(scratch / "library.sqlite3");
    if (!c.setup.empty()) run_sql(connection, c.setup);
    auto lineage = inspect_schema_lineage(connection);
    ASSERT_TRUE(lineage.has_value()) << lineage.error();
    EXPECT_EQ(*lineage, c.expected);
  }
}

TEST(SchemaLineage, LedgerProofRefusesAnythingButAnExactPrefixAndLeavesTheFileAsItWas) {
  const SyntheticPublicTable table;
  struct Case {
    const char* label;
    std::size_t built_version;
    std::string tamper;
    std::expected<std::int64_t, std::string> expected;
  };
  const std::vector<Case> cases{
      {"rows 1-12 with user_version 12", 12, "", 12},
      {"rows 1-12 with user_version 11", 12, "PRAGMA user_version = 11", std::unexpected(std::string(kDisagree))},
      {"empty ledger", 1, "DELETE FROM schema_migrations; PRAGMA user_version = 0",
       std::unexpected(std::string(kDisagree))},
      {"rows 1, 2 and 4", 4, "DELETE FROM schema_migrations WHERE version = 3",
       std::unexpected(std::string(
           "The migration ledger is not an exact supported prefix at version 3. The database was not modified."))},
      {"a 63-character checksum", 5, "UPDATE schema_migrations SET checksum = substr(checksum, 1, 63) WHERE version = 5",
       std::unexpected(std::string(
           "The migration ledger is not an exact supported prefix at version 5. The database was not modified."))},
      {"another name", 5, "UPDATE schema_migrations SET name = 'renamed' WHERE version = 2",
       std::unexpected(std::string(
           "The migration ledger is not an exact supported prefix at version 2. The database was not modified."))},
      {"row 31 after 30 correct rows", 30,
       "INSERT INTO schema_migrations VALUES (31, 'future', '" + std::string(64, 'a') + "', 0); PRAGMA user_version = 31",
       std::unexpected(std::string(
           "This database uses public schema 31, but this Tamrel build supports through public schema 30. Update or "
           "check out a build that supports schema 31 before retrying. The database was not modified."))},
      {"no ledger table", 3, "DROP TABLE schema_migrations",
       std::unexpected(std::string("The public schema lineage is present but its migration ledger is missing."))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TemporaryDirectory scratch;
    const auto path = scratch / "library.sqlite3";
    build_public_library(path, table, c.built_version);
    if (!c.tamper.empty()) {
      auto writer = open_file(path);
      run_sql(writer, c.tamper);
    }
    const std::string before = file_digest(path);
    const OpenCheckRegistry checks;
    {
      auto connection = open_file(path);
      EXPECT_EQ(verify_migration_ledger(connection, synthetic_schema(table.all(), checks)), c.expected);
    }
    EXPECT_EQ(file_digest(path), before);
    EXPECT_FALSE(std::filesystem::exists(scratch / "library.sqlite3-wal"));
  }
}

TEST(SchemaLineage, LadderRunsExactlyTheChecksOfItsVersion) {
  const SyntheticPublicTable table;
  struct Case {
    std::size_t version;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      {13, {"questions@13"}},
      {14, {"questions@14", "knowledge@14"}},
      {18, {"questions@18", "knowledge@18", "evidence@18"}},
      {19, {"questions@19", "knowledge@19", "evidence@19", "ownership@19"}},
      {21, {"questions@21", "knowledge@21", "evidence@21", "ownership@21", "cache@21", "processing@21"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    TemporaryDirectory scratch;
    build_public_library(scratch / "library.sqlite3", table, c.version);
    RecordingChecks checks;
    auto connection = open_file(scratch / "library.sqlite3");
    auto version = verify_migration_ledger(connection, synthetic_schema(table.all(), checks.registry()));
    ASSERT_TRUE(version.has_value()) << version.error();
    EXPECT_EQ(*version, static_cast<std::int64_t>(c.version));
    EXPECT_EQ(checks.calls(), c.expected);
  }
}

TEST(SchemaLineage, HistoricalImageSourceRefusedThrough18AndLeftToTheImageChecksFrom19) {
  const SyntheticPublicTable table;
  for (const auto& [version, refused] : std::vector<std::pair<std::size_t, bool>>{{2, true}, {18, true}, {19, false}}) {
    SCOPED_TRACE(version);
    TemporaryDirectory scratch;
    const auto path = scratch / "library.sqlite3";
    build_public_library(path, table, version);
    {
      auto writer = open_file(path);
      run_sql(writer, "INSERT INTO documents (id, title, source_format) VALUES ('d1', 'Scan', 'image')");
    }
    RecordingChecks checks;
    auto connection = open_file(path);
    auto proven = verify_migration_ledger(connection, synthetic_schema(table.all(), checks.registry()));
    if (refused) {
      EXPECT_EQ(proven, std::unexpected(std::string("This library contains an unsupported historical image source. "
                                                    "The database was not modified.")));
    } else {
      EXPECT_EQ(proven, std::int64_t{19});
    }
  }
}

TEST(SchemaLineage, FirstRefusingCheckEndsTheProofWithItsSentence) {
  const SyntheticPublicTable table;
  TemporaryDirectory scratch;
  build_public_library(scratch / "library.sqlite3", table, 21);
  RecordingChecks checks;
  checks.refuse_in(OpenCheckSlot::canonical_evidence);
  auto connection = open_file(scratch / "library.sqlite3");
  EXPECT_EQ(verify_migration_ledger(connection, synthetic_schema(table.all(), checks.registry())),
            std::unexpected(std::string("refused by evidence")));
  EXPECT_EQ(checks.calls(), (std::vector<std::string>{"questions@21", "knowledge@21", "evidence@21"}));
}

TEST(SchemaLineage, RunnerOnAFullLedgerAppliesNothingAndRefusesForeignRows) {
  SyntheticPublicTable table;
  TemporaryDirectory scratch;
  const auto path = scratch / "library.sqlite3";
  build_public_library(path, table, 30);
  const OpenCheckRegistry checks;
  {
    auto connection = open_file(path);
    EXPECT_EQ(run_public_migrations(connection, synthetic_schema(table.all(), checks)), false);
    EXPECT_EQ(testing::ledger_versions(connection), testing::versions_from(1, 30));
  }
  // A build whose entry 9 differs refuses the ledger row it recorded before anything is applied.
  table.replace_sql(9, "CREATE TABLE another_step_9 (value INTEGER);");
  auto connection = open_file(path);
  EXPECT_EQ(run_public_migrations(connection, synthetic_schema(table.all(), checks)),
            std::unexpected(std::string(
                "Public migration 9 does not match this application build. The database was not modified.")));
  run_sql(connection, "INSERT INTO schema_migrations VALUES (31, 'future', 'x', 0)");
  EXPECT_EQ(run_public_migrations(connection, synthetic_schema(table.all(), checks)),
            std::unexpected(std::string("This database was created by a newer Tamrel version (public schema 31).")));
}

TEST(SchemaLineage, ReadSchemaLineageProvesTheLineageBeforeReadingIt) {
  const SyntheticPublicTable table;
  const OpenCheckRegistry checks;
  {
    TemporaryDirectory scratch;
    auto connection = open_file(scratch / "library.sqlite3");
    run_sql(connection, "CREATE TABLE schema_metadata(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    EXPECT_EQ(read_schema_lineage(connection, synthetic_schema(table.all(), checks)),
              std::unexpected(CommandError("invalid_backup", "The backup does not have a supported Tamrel schema lineage.")));
  }
  TemporaryDirectory scratch;
  build_public_library(scratch / "library.sqlite3", table, 12);
  auto connection = open_file(scratch / "library.sqlite3");
  auto lineage = read_schema_lineage(connection, synthetic_schema(table.all(), checks));
  ASSERT_TRUE(lineage.has_value()) << lineage.error().message;
  EXPECT_EQ(lineage->lineage, "tamrel-public-v1");
  EXPECT_EQ(lineage->version, 12);
  EXPECT_EQ(current_application_version(), "0.1.1");
}

TEST(SchemaLineage, DataVersionMovesWhenAnotherConnectionCommits) {
  TemporaryDirectory scratch;
  auto reader = open_file(scratch / "library.sqlite3");
  auto writer = open_file(scratch / "library.sqlite3");
  auto before = read_data_version(reader);
  ASSERT_TRUE(before.has_value()) << before.error();
  run_sql(writer, "CREATE TABLE t(a); INSERT INTO t VALUES (1);");
  EXPECT_NE(read_data_version(reader).value_or(*before), *before);
}

}  // namespace
}  // namespace tamrel::database
