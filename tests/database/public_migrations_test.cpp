#include "database/public_migrations.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "database/entry.h"
#include "database/table_rebuild.h"
#include "document_canonical/content_hashes.h"
#include "diagnostic_log_capture.h"
#include "tests/support/temporary_directory.h"
#include "tests/database/schema_fixtures.h"

namespace tamrel::database {
namespace {

using testing::build_public_library;
using testing::ledger_versions;
using testing::open_file;
using testing::query_int;
using testing::RecordingEvidenceWriter;
using testing::run_sql;
using testing::synthetic_schema;
using testing::SyntheticPublicTable;
using testing::table_exists;
using testing::versions_from;
using tamrel::testing::DiagnosticLogCapture;
using tamrel::testing::TemporaryDirectory;

constexpr std::string_view kInvalidEvidence = "Stored canonical evidence is unsupported, corrupt, or inconsistent.";

// JSON integers read back from the log are unsigned when not negative.
std::int64_t integer(const json::Value* value) {
  return value->kind() == json::Value::Kind::Unsigned ? static_cast<std::int64_t>(value->as_u64()) : value->as_i64();
}

std::vector<std::int64_t> event_versions(const DiagnosticLogCapture& capture, std::string_view event) {
  std::vector<std::int64_t> versions;
  for (const json::Value& line : capture.events(event)) {
    const json::Value* fields = line.as_object().find("fields");
    if (fields != nullptr) versions.push_back(integer(fields->as_object().find("version")));
  }
  return versions;
}

TEST(PublicMigrations, EachEntryLeavesItsLedgerRowAndUserVersionBetweenItsTwoEvents) {
  const SyntheticPublicTable table;
  TemporaryDirectory scratch;
  DiagnosticLogCapture capture;
  build_public_library(scratch / "library.sqlite3", table, 12);
  auto connection = open_file(scratch / "library.sqlite3");
  EXPECT_EQ(ledger_versions(connection), versions_from(1, 12));
  EXPECT_EQ(query_int(connection, "PRAGMA user_version"), 12);
  EXPECT_EQ(query_int(connection, "SELECT COUNT(*) FROM schema_migrations WHERE applied_at > 0 AND length(checksum) = 64"),
            12);

  EXPECT_EQ(event_versions(capture, "database_migration_started"), versions_from(1, 12));
  const auto completed = capture.events("database_migration_completed");
  ASSERT_EQ(completed.size(), 12U);
  const json::Object& fields = completed[4].as_object().find("fields")->as_object();
  EXPECT_EQ(integer(fields.find("version")), 5);
  EXPECT_EQ(fields.find("name")->as_string(), "study_guide_pdf_exports");
  EXPECT_GE(integer(fields.find("durationMs")), 0);
  EXPECT_EQ(completed[4].as_object().find("target")->as_string(), "tamrel.database.migration");
}

TEST(PublicMigrations, FailedEntryLeavesTheEarlierOnesAndIsAppliedFromTheStartNextTime) {
  SyntheticPublicTable table;
  TemporaryDirectory scratch;
  const auto path = scratch / "library.sqlite3";
  build_public_library(path, table, 4);
  table.replace_sql(9, "CREATE TABLE half_done (value INTEGER); SELECT no_such_column FROM half_done;");
  const OpenCheckRegistry checks;
  {
    DiagnosticLogCapture capture;
    auto connection = open_file(path);
    auto applied = run_public_migrations(connection, synthetic_schema(table.all(), checks));
    ASSERT_FALSE(applied.has_value());
    EXPECT_TRUE(applied.error().starts_with("Could not apply migration 9: no such column")) << applied.error();
    EXPECT_EQ(ledger_versions(connection), versions_from(1, 8));
    EXPECT_EQ(query_int(connection, "PRAGMA user_version"), 8);
    EXPECT_FALSE(table_exists(connection, "half_done"));
    EXPECT_FALSE(connection.in_transaction());
    EXPECT_EQ(event_versions(capture, "database_migration_completed"), versions_from(5, 8));
  }
  table.replace_sql(9, testing::synthetic_public_sql(9));
  auto connection = open_file(path);
  EXPECT_EQ(run_public_migrations(connection, synthetic_schema(table.all(), checks)), true);
  EXPECT_EQ(ledger_versions(connection), versions_from(1, 30));
}

TEST(PublicMigrations, EvidenceBackfillWithoutBlocksRecordsEntry18) {
  const SyntheticPublicTable table;
  TemporaryDirectory scratch;
  build_public_library(scratch / "library.sqlite3", table, 18);
  auto connection = open_file(scratch / "library.sqlite3");
  EXPECT_EQ(query_int(connection, "PRAGMA user_version"), 18);
  EXPECT_TRUE(table_exists(connection, "document_evidence_payloads"));
}

// A library at 17 holding one document with the given stored blocks.
void library_at_17_with_blocks(const std::filesystem::path& path, const SyntheticPublicTable& table,
                               std::string_view blocks_sql) {
  build_public_library(path, table, 17);
  auto connection = open_file(path);
  run_sql(connection, "INSERT INTO documents (id, title) VALUES ('d1', 'Book'), ('d0', 'Atlas')");
  run_sql(connection, blocks_sql);
}

TEST(PublicMigrations, EvidenceBackfillRebuildsBlocksAndAttributesInBlockOrder) {
  const SyntheticPublicTable table;
  TemporaryDirectory scratch;
  const auto path = scratch / "library.sqlite3";
  library_at_17_with_blocks(
      path, table,
      "INSERT INTO document_source_blocks (document_id, block_index, block_ordinal, source_unit_number, role, text,"
      " parent_heading, heading_path_json, geometry_json, confidence, asset_ids_json, attributes_json, content_sha256)"
      " VALUES ('d1', 1, 0, 2, 'List-Item', 'second', 'Intro', '[\"Intro\"]', NULL, NULL, '[]', '{}', 'stale'),"
      " ('d1', 0, 0, 1, 'Heading', 'Intro', NULL, '[]', '{\"x\":0.1,\"y\":0.2,\"width\":0.5,\"height\":0.1}', 0.9,"
      "   '[\"asset-1\"]', '{\"level\":1}', 'stale'),"
      " ('d0', 0, 0, 1, 'paragraph', 'atlas', NULL, '[]', NULL, NULL, '[]', '{}', 'stale');");
  const OpenCheckRegistry checks;
  const RecordingEvidenceWriter writer;
  auto connection = open_file(path);
  ASSERT_EQ(run_public_migrations(connection,
                                  synthetic_schema(table.first(18), checks, built_in_release_catalogue(), writer)),
            true);
  ASSERT_EQ(writer.calls.size(), 2U);
  EXPECT_EQ(writer.calls[0].document_id, "d0");
  const auto& book = writer.calls[1];
  ASSERT_EQ(book.blocks.size(), 2U);
  EXPECT_EQ(book.blocks[0].block_index, 0U);
  EXPECT_EQ(book.blocks[0].role, document_canonical::CanonicalBlockRole::Heading);
  EXPECT_EQ(book.blocks[0].asset_ids, std::vector<std::string>{"asset-1"});
  ASSERT_TRUE(book.blocks[0].geometry.has_value());
  EXPECT_EQ(book.blocks[0].geometry->width, 0.5);
  EXPECT_EQ(book.blocks[0].confidence, 0.9);
  EXPECT_EQ(book.blocks[1].role, document_canonical::CanonicalBlockRole::ListItem);
  EXPECT_EQ(book.blocks[1].parent_heading, "Intro");
  EXPECT_EQ(book.blocks[1].content_sha256,
            document_canonical::canonical_block_content_hash(2, 0, document_canonical::CanonicalBlockRole::ListItem,
                                                             "second", book.blocks[1].heading_path, {}));
  ASSERT_EQ(book.attributes.size(), 2U);
  EXPECT_EQ(integer(book.attributes.at(0).find("level")), 1);
}

TEST(PublicMigrations, EvidenceBackfillRefusesBadStoredBlocksAndLeavesNothingOfEntry18) {
  const SyntheticPublicTable table;
  const std::string at_limit(8'000'000 - 8, 'a');  // {"k":"…"} of exactly 8,000,000 bytes
  struct Case {
    const char* label;
    std::string attributes_json;
    std::string role;
    std::optional<std::string> refusal;  // none: accepted
  };
  const std::vector<Case> cases{
      {"attributes of exactly 8,000,000 bytes", "{\"k\":\"" + at_limit + "\"}", "paragraph", std::nullopt},
      {"attributes of 8,000,001 bytes", "{\"k\":\"" + at_limit + "a\"}", "paragraph", std::string(kInvalidEvidence)},
      {"attributes as an array", "[]", "paragraph", std::string(kInvalidEvidence)},
      {"attributes as a number", "7", "paragraph", std::string(kInvalidEvidence)},
      {"attributes not JSON", "{oops", "paragraph", std::string(kInvalidEvidence)},
      {"unknown role", "{}", "formula",
       std::string("The extraction adapter returned an unsupported semantic block role.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TemporaryDirectory scratch;
    const auto path = scratch / "library.sqlite3";
    build_public_library(path, table, 17);
    auto connection = open_file(path);
    run_sql(connection, "INSERT INTO documents (id, title) VALUES ('d1', 'Book')");
    auto insert = connection.prepare(
        "INSERT INTO document_source_blocks (document_id, block_index, block_ordinal, source_unit_number, role, text,"
        " attributes_json) VALUES ('d1', 0, 0, 1, ?1, 'text', ?2)");
    ASSERT_TRUE(insert.has_value());
    ASSERT_TRUE(insert->bind_all(c.role, c.attributes_json).has_value());
    ASSERT_TRUE(insert->execute().has_value());
    insert = std::unexpected(sqlite::SqliteError::no_row());

    const OpenCheckRegistry checks;
    const RecordingEvidenceWriter writer;
    auto applied =
        run_public_migrations(connection, synthetic_schema(table.first(18), checks, built_in_release_catalogue(), writer));
    if (!c.refusal) {
      EXPECT_EQ(applied, true);
      continue;
    }
    EXPECT_EQ(applied, std::unexpected(*c.refusal)) << testing::describe(applied);
    EXPECT_TRUE(writer.calls.empty());
    EXPECT_FALSE(table_exists(connection, "document_evidence_payloads"));
    EXPECT_EQ(ledger_versions(connection), versions_from(1, 17));
    EXPECT_EQ(query_int(connection, "PRAGMA user_version"), 17);
  }
}

TEST(PublicMigrations, EvidenceBackfillWithTheDefaultWriterRefusesStoredBlocks) {
  const SyntheticPublicTable table;
  TemporaryDirectory scratch;
  const auto path = scratch / "library.sqlite3";
  library_at_17_with_blocks(path, table,
                            "INSERT INTO document_source_blocks (document_id, block_index, block_ordinal,"
                            " source_unit_number, role, text) VALUES ('d1', 0, 0, 1, 'paragraph', 'text')");
  const OpenCheckRegistry checks;
  auto connection = open_file(path);
  EXPECT_EQ(run_public_migrations(connection, synthetic_schema(table.first(18), checks)),
            std::unexpected(std::string(kInvalidEvidence)));
}

// Denies "PRAGMA foreign_keys = ON" while `deny_enable` is set, so that the restore fails.
int deny_foreign_keys_on(void* deny_enable, int action, const char* first, const char* second, const char*, const char*) {
  if (action == SQLITE_PRAGMA && *static_cast<bool*>(deny_enable) && first != nullptr &&
      std::strcmp(first, "foreign_keys") == 0 && second != nullptr && std::strcmp(second, "ON") == 0) {
    return SQLITE_DENY;
  }
  return SQLITE_OK;
}

TEST(PublicMigrations, TableRebuildGuardsForeignKeyEnforcementAroundItsOwnTransaction) {
  SyntheticPublicTable table;
  const OpenCheckRegistry checks;
  TemporaryDirectory scratch;
  const auto path = scratch / "library.sqlite3";
  build_public_library(path, table, 14);
  const PublicMigration& rebuild = table.all()[14];
  ASSERT_TRUE(rebuild.table_rebuild);
  auto connection = open_file(path);
  const LibrarySchema schema = synthetic_schema(table.all(), checks);

  run_sql(connection, "PRAGMA foreign_keys = ON; BEGIN");
  EXPECT_EQ(apply_table_rebuild_migration(connection, rebuild, schema),
            std::unexpected(std::string("A table-rebuild migration requires its own transaction.")));
  run_sql(connection, "ROLLBACK; PRAGMA foreign_keys = OFF");
  EXPECT_EQ(apply_table_rebuild_migration(connection, rebuild, schema),
            std::unexpected(std::string("Foreign-key enforcement must be enabled before a migration.")));

  run_sql(connection, "PRAGMA foreign_keys = ON");
  ASSERT_TRUE(apply_table_rebuild_migration(connection, rebuild, schema).has_value());
  EXPECT_EQ(read_foreign_key_enforcement(connection), true);
  EXPECT_EQ(query_int(connection, "PRAGMA user_version"), 15);

  // Both the migration and the restore fail: the two texts joined by one space.
  table.replace_sql(16, "SELECT * FROM no_such_table;");
  PublicMigration failing = table.all()[15];
  failing.table_rebuild = true;
  bool deny_enable = true;
  sqlite3_set_authorizer(connection.handle(), deny_foreign_keys_on, &deny_enable);
  auto both = apply_table_rebuild_migration(connection, failing, synthetic_schema(table.all(), checks));
  deny_enable = false;
  SCOPED_TRACE(testing::describe(both));
  EXPECT_EQ(both, std::unexpected(std::string("Could not apply migration 16: no such table: no_such_table Could not "
                                              "restore foreign-key enforcement: not authorized")));
  sqlite3_set_authorizer(connection.handle(), nullptr, nullptr);
  // The guard's second try was denied too; the text says so, and nothing is left half-done.
  EXPECT_EQ(read_foreign_key_enforcement(connection), false);
  EXPECT_FALSE(connection.in_transaction());
  EXPECT_EQ(query_int(connection, "PRAGMA user_version"), 15);
}

TEST(PublicMigrations, RestoreRollsBackATransactionLeftOpenAndSaysSo) {
  TemporaryDirectory scratch;
  auto connection = open_file(scratch / "library.sqlite3");
  run_sql(connection, "CREATE TABLE t(a); PRAGMA foreign_keys = OFF; BEGIN; INSERT INTO t VALUES (1);");
  ForeignKeySuspension suspension(connection);
  EXPECT_EQ(restore_foreign_key_enforcement(suspension),
            std::unexpected(std::string("The table-rebuild migration left an unfinished transaction.")));
  EXPECT_TRUE(suspension.restored());
  EXPECT_FALSE(connection.in_transaction());
  EXPECT_EQ(read_foreign_key_enforcement(connection), true);
  EXPECT_EQ(query_int(connection, "SELECT COUNT(*) FROM t"), 0);
}

TEST(PublicMigrations, FailedCommitIsFollowedByARollback) {
  SyntheticPublicTable table;
  TemporaryDirectory scratch;
  const auto path = scratch / "library.sqlite3";
  build_public_library(path, table, 3);
  // A deferred foreign-key violation passes every statement and fails only at COMMIT.
  table.replace_sql(4,
                    "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
                    " CREATE TABLE child (parent_id INTEGER REFERENCES parent (id) DEFERRABLE INITIALLY DEFERRED);"
                    " INSERT INTO child VALUES (7);");
  const OpenCheckRegistry checks;
  auto connection = open_file(path);
  run_sql(connection, "PRAGMA foreign_keys = ON");
  EXPECT_EQ(apply_public_migration(connection, table.all()[3], synthetic_schema(table.all(), checks)),
            std::unexpected(std::string("Could not commit migration 4: FOREIGN KEY constraint failed")));
  EXPECT_FALSE(connection.in_transaction());
  EXPECT_FALSE(table_exists(connection, "child"));
  EXPECT_EQ(ledger_versions(connection), versions_from(1, 3));
}

TEST(PublicMigrations, DurationIsWholeMillisecondsCappedAtTheLargestValue) {
  EXPECT_EQ(saturating_milliseconds(std::chrono::nanoseconds(-5)), 0);
  EXPECT_EQ(saturating_milliseconds(std::chrono::nanoseconds(1'999'999)), 1);
  EXPECT_EQ(saturating_milliseconds(std::chrono::nanoseconds::max()), std::chrono::nanoseconds::max().count() / 1'000'000);
}

}  // namespace
}  // namespace tamrel::database
