#include "database/library_open.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "database/backup_check.h"
#include "database/canonical_evidence_check.h"
#include "database/stored_payload_checks.h"
#include "diagnostic_log_capture.h"
#include "logging/diagnostic_filter.h"
#include "tests/support/temporary_directory.h"
#include "tests/database/schema_fixtures.h"

namespace tamrel::database {
namespace {

using testing::build_public_library;
using testing::describe;
using testing::fake_release_conversion;
using testing::file_digest;
using testing::open_file;
using testing::query_int;
using testing::run_sql;
using testing::synthetic_schema;
using testing::SyntheticPublicTable;
using tamrel::testing::DiagnosticLogCapture;
using tamrel::testing::TemporaryDirectory;

std::vector<bool> migration_applied_flags(const DiagnosticLogCapture& capture) {
  std::vector<bool> flags;
  for (const json::Value& line : capture.events("database_schema_ready")) {
    flags.push_back(line.as_object().find("fields")->as_object().find("migrationApplied")->as_bool());
  }
  return flags;
}

// Counts full integrity checks on every connection opened while it lives.
std::atomic<int> integrity_checks{0};
int trace_statement(unsigned, void*, void* statement, void*) {
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
  if (sql != nullptr && std::strcmp(sql, "PRAGMA integrity_check") == 0) ++integrity_checks;
  return 0;
}
int install_trace(sqlite3* connection, char**, const void*) {
  sqlite3_trace_v2(connection, SQLITE_TRACE_STMT, trace_statement, nullptr);
  return SQLITE_OK;
}

std::string refusal_of(const std::filesystem::path& path, const LibrarySchema& schema = built_in_library_schema()) {
  auto opened = open_library_database(path, sqlite::ConnectionOrigin::own, schema);
  return opened ? std::string("opened") : opened.error();
}

TEST(LibraryOpen, MissingFileBecomesAReleaseLibraryAndASecondOpenChangesNothing) {
  TemporaryDirectory scratch;
  const auto path = scratch / "library.sqlite3";
  DiagnosticLogCapture capture;
  for (int round = 0; round < 2; ++round) {
    auto opened = open_library_database(path, sqlite::ConnectionOrigin::own);
    ASSERT_TRUE(opened.has_value()) << opened.error();
    auto state = with_connection(*opened, [](sqlite::Connection& connection) -> Result<std::string> {
      return fmt::format("{} {} {}", query_int(connection, "PRAGMA user_version"),
                         testing::query_text(connection, "PRAGMA journal_mode"),
                         query_int(connection, "PRAGMA foreign_keys"));
    });
    EXPECT_EQ(state, std::string("26 wal 1"));
  }
  EXPECT_EQ(migration_applied_flags(capture), (std::vector<bool>{true, false}));
  const auto ready = capture.events("database_schema_ready");
  ASSERT_FALSE(ready.empty());
  const json::Object& fields = ready[0].as_object().find("fields")->as_object();
  EXPECT_EQ(fields.find("schemaLineage")->as_string(), "tamrel-release-v1");
}

TEST(LibraryOpen, RefusalsLeaveTheFileByteForByteAsItWas) {
  struct Case {
    const char* label;
    std::string setup;  // on a fresh release library when it starts with "release:", else on an empty file
    std::string refusal;
  };
  const std::vector<Case> cases{
      {"tampered baseline row", "release:UPDATE schema_migrations SET name = 'other' WHERE version = 1",
       "The release baseline ledger does not match this Tamrel build. The database was not modified."},
      {"repair row", "release:INSERT INTO data_repairs VALUES (1, 'canonical_semantic_chunk_hashes', 'x', 0, 0)",
       "The release repair ledger contains an unsupported repair. The database was not modified."},
      {"dangling foreign key",
       "release:PRAGMA foreign_keys = OFF; INSERT INTO knowledge_sources (id, kind, owner_id, segment_key, parent_key,"
       " owner_revision, content_hash, record_json, document_id, created_at, updated_at) VALUES ('" +
           std::string(32, 's') + "', 'document', '" + std::string(32, 'd') + "', 'k', 'p', 'r', '" +
           std::string(64, 'h') + "', '{}', '" + std::string(32, 'd') + "', 0, 0)",
       "The migrated database contains an invalid foreign-key reference in table knowledge_sources at row 1."},
      {"pre-public tables", "CREATE TABLE t(a)",
       "PRE_PUBLIC_DATABASE_REQUIRES_RESET: This database predates Tamrel's public schema baseline. Stop Tamrel, "
       "preserve a backup if needed, and run scripts/reset-pre-public-data.sh with the exact application data "
       "directory. The database was not modified."},
      {"empty with a user_version", "PRAGMA user_version = 7",
       "An empty database has an unknown schema version. The database was not modified."},
      {"lineage row missing", "CREATE TABLE schema_metadata(key TEXT PRIMARY KEY, value TEXT NOT NULL)",
       "This database belongs to an unsupported schema lineage (missing). The database was not modified."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TemporaryDirectory scratch;
    const auto path = scratch / "library.sqlite3";
    std::string sql = c.setup;
    if (sql.starts_with("release:")) {
      sql = sql.substr(8);
      ASSERT_TRUE(open_library_database(path, sqlite::ConnectionOrigin::own).has_value());
      auto writer = open_file(path);
      run_sql(writer, "PRAGMA journal_mode = DELETE");
    }
    {
      auto writer = open_file(path);
      run_sql(writer, sql);
    }
    const std::string before = file_digest(path);
    EXPECT_EQ(refusal_of(path), c.refusal);
    EXPECT_EQ(file_digest(path), before);
    EXPECT_FALSE(std::filesystem::exists(scratch / "library.sqlite3-wal"));
  }
}

TEST(LibraryOpen, ProductionOpenRefusesALegacyPublicLibraryUnchanged) {
  const SyntheticPublicTable table;
  TemporaryDirectory scratch;
  const auto path = scratch / "library.sqlite3";
  build_public_library(path, table, 12);
  const std::string before = file_digest(path);
  EXPECT_EQ(refusal_of(path),
            "This database belongs to an unsupported schema lineage (tamrel-public-v1). The database was not modified.");
  EXPECT_EQ(file_digest(path), before);
  EXPECT_FALSE(std::filesystem::exists(scratch / "library.sqlite3-wal"));
}

TEST(LibraryOpen, PublicLibraryOpensThroughMigrationsRepairsAndConversion) {
  const SyntheticPublicTable table;
  TemporaryDirectory scratch;
  const auto path = scratch / "library.sqlite3";
  build_public_library(path, table, 12);
  const OpenCheckRegistry checks;
  LibrarySchema schema = synthetic_schema(table.all(), checks);
  schema.release_conversion = fake_release_conversion;
  DiagnosticLogCapture capture;
  for (int round = 0; round < 2; ++round) {
    auto opened = open_library_database(path, sqlite::ConnectionOrigin::outside_migratable, schema);
    ASSERT_TRUE(opened.has_value()) << opened.error();
  }
  EXPECT_EQ(migration_applied_flags(capture), (std::vector<bool>{true, false}));
  auto connection = open_file(path);
  EXPECT_EQ(testing::ledger_versions(connection), testing::versions_from(1, 26));
  EXPECT_EQ(query_int(connection, "SELECT COUNT(*) FROM data_repairs"), 0);
  EXPECT_TRUE(testing::table_exists(connection, "synthetic_step_30"));
}

TEST(LibraryOpen, RepairsRecordedDuringNormalizationThenClearedByTheConversion) {
  const SyntheticPublicTable table;
  TemporaryDirectory scratch;
  const auto path = scratch / "library.sqlite3";
  build_public_library(path, table, 12);
  const OpenCheckRegistry checks;
  LibrarySchema schema = synthetic_schema(table.all(), checks);
  int repairs_seen = -1;
  schema.release_conversion = [&](sqlite::Connection& connection, const LibrarySchema& inner) {
    repairs_seen = static_cast<int>(query_int(connection, "SELECT COUNT(*) FROM data_repairs"));
    return fake_release_conversion(connection, inner);
  };
  ASSERT_TRUE(open_library_database(path, sqlite::ConnectionOrigin::own, schema).has_value());
  EXPECT_EQ(repairs_seen, 3);
}

TEST(LibraryOpen, SecondIntegrityCheckRunsWithoutAMigrationOnlyWhenDebugIsAdmitted) {
  TemporaryDirectory scratch;
  const auto path = scratch / "library.sqlite3";
  ASSERT_TRUE(open_library_database(path, sqlite::ConnectionOrigin::own).has_value());
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(install_trace));
  integrity_checks = 0;
  ASSERT_TRUE(open_library_database(path, sqlite::ConnectionOrigin::own).has_value());
  EXPECT_EQ(integrity_checks.load(), 1);

  const std::string previous = current_diagnostic_filter_text();
  ASSERT_TRUE(apply_diagnostic_filter(previous + ",tamrel.database.integrity=debug").has_value());
  integrity_checks = 0;
  auto opened = open_library_database(path, sqlite::ConnectionOrigin::own);
  ASSERT_TRUE(apply_diagnostic_filter(previous).has_value());
  sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(install_trace));
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(integrity_checks.load(), 2);
}

TEST(LibraryOpen, StoredPayloadChecksRegisterAndAdmitAFreshLibrary) {
  OpenCheckRegistry checks;
  register_stored_payload_checks(checks);
  register_canonical_evidence_check(checks);
  LibrarySchema schema = built_in_library_schema();
  schema.checks = &checks;
  TemporaryDirectory scratch;
  const auto path = scratch / "library.sqlite3";
  ASSERT_TRUE(open_library_database(path, sqlite::ConnectionOrigin::own, schema).has_value());
  {
    auto writer = open_file(path);
    run_sql(writer, "INSERT INTO notes (id, deck_id, front_doc, back_doc, front_text, back_text, created_at, updated_at)"
                    " VALUES ('" + std::string(32, 'e') + "', 'deck', 'not json', '{}', '', '', 0, 0)");
  }
  EXPECT_EQ(refusal_of(path, schema),
            "Note " + std::string(32, 'e') + " has unsupported or corrupt stored content. The database was not modified.");
}

TEST(LibraryOpen, StartEventNamesTheFileOrFallsBack) {
  EXPECT_EQ(library_file_name_for_log("/data/library.sqlite3"), "library.sqlite3");
  EXPECT_EQ(library_file_name_for_log("/data/candidate.sqlite3"), "candidate.sqlite3");
  EXPECT_EQ(library_file_name_for_log("/data/.."), "library.sqlite3");
  EXPECT_EQ(library_file_name_for_log("/data/\xff\xfe.sqlite3"), "library.sqlite3");
  EXPECT_EQ(library_file_name_for_log(""), "library.sqlite3");
}

TEST(LibraryOpen, PathThatCannotBeOpenedIsReported) {
  TemporaryDirectory scratch;
  EXPECT_TRUE(refusal_of(scratch / "missing-folder" / "library.sqlite3")
                  .starts_with("Could not open the local SQLite database: "));
}

TEST(BackupCheck, AcceptsSupportedLineagesAndRangesOnly) {
  const SyntheticPublicTable table;
  const OpenCheckRegistry checks;
  const LibrarySchema schema = synthetic_schema(table.all(), checks);
  const auto check = [&](const std::filesystem::path& path) {
    auto connection = open_file(path);
    return check_backup_database(connection, schema);
  };
  {
    TemporaryDirectory scratch;
    build_public_library(scratch / "backup.sqlite3", table, 9);
    EXPECT_EQ(check(scratch / "backup.sqlite3"),
              std::unexpected(CommandError("unsupported_backup_schema",
                                           "This backup uses unsupported database lineage tamrel-public-v1 schema 9.")));
  }
  {
    TemporaryDirectory scratch;
    build_public_library(scratch / "backup.sqlite3", table, 10);
    EXPECT_TRUE(check(scratch / "backup.sqlite3").has_value());
  }
  TemporaryDirectory scratch;
  const auto release = scratch / "release.sqlite3";
  ASSERT_TRUE(open_library_database(release, sqlite::ConnectionOrigin::own).has_value());
  EXPECT_TRUE(check(release).has_value());
  {
    auto writer = open_file(release);
    run_sql(writer, "PRAGMA user_version = 27");
  }
  EXPECT_EQ(check(release),
            std::unexpected(CommandError("invalid_backup", "Release schema 27 is not supported by this Tamrel build.")));
}

TEST(BackupCheck, DamagedLibraryIsAnInvalidBackup) {
  TemporaryDirectory scratch;
  const auto path = scratch / "backup.sqlite3";
  ASSERT_TRUE(open_library_database(path, sqlite::ConnectionOrigin::own).has_value());
  {
    auto writer = open_file(path);
    // An index whose stored definition no longer matches its entries.
    run_sql(writer,
            "CREATE TABLE filler (a, b); CREATE INDEX filler_a ON filler (a);"
            "INSERT INTO filler VALUES (1, 100), (2, 200);"
            "PRAGMA writable_schema = ON;"
            "UPDATE sqlite_schema SET sql = 'CREATE INDEX filler_a ON filler (b)' WHERE name = 'filler_a';"
            "PRAGMA writable_schema = OFF;");
  }
  auto connection = sqlite::open_connection(path, sqlite::open_flags::read_only, sqlite::ConnectionOrigin::outside_read_only);
  ASSERT_TRUE(connection.has_value());
  EXPECT_EQ(check_backup_database(*connection),
            std::unexpected(CommandError("invalid_backup", "The backup's SQLite library is damaged.")));
}

}  // namespace
}  // namespace tamrel::database
