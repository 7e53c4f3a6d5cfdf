// What a library file says about itself, read before anything is written: its schema lineage
// (`inspect_schema_lineage`, at most three single-row reads), SQLite's `user_version`, SQLite's
// change counter and this build's application version. None of these writes.
//
// Lineages: "tamrel-public-v1" (the legacy public lineage, public schema 1 to 30, converted at
// open) and "tamrel-release-v1" (release schema 1 to 26, the only one this build creates). A file
// with schema objects but no lineage table predates the public baseline and is never opened.
//
// Any thread, on a connection it holds exclusively.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "database/sqlite/connection.h"

namespace tamrel::database {

struct SchemaLineage {
  enum class Kind : std::uint8_t {
    Empty,         // no `schema_metadata` table and no schema object at all
    PrePublic,     // no `schema_metadata` table, but schema objects
    LegacyPublic,  // lineage row exactly "tamrel-public-v1"
    Release,       // lineage row exactly "tamrel-release-v1"
    Unsupported,   // any other lineage text; "missing" when the table has no lineage row
  };
  Kind kind = Kind::Empty;
  std::string unsupported_lineage;  // set for Unsupported only

  friend bool operator==(const SchemaLineage&, const SchemaLineage&) = default;
};

// Classifies the file; failures answer "Could not inspect the schema lineage table: {error}",
// "Could not read the schema lineage: {error}" or "Could not inspect database contents: {error}".
std::expected<SchemaLineage, std::string> inspect_schema_lineage(sqlite::Connection& connection);

// "PRAGMA user_version"; failure "Could not read SQLite user_version: {error}".
std::expected<std::int64_t, std::string> read_user_version(sqlite::Connection& connection);

// "PRAGMA data_version"; failure SQLite's own error text. It changes when another connection
// commits to the same file.
std::expected<std::int64_t, std::string> read_data_version(sqlite::Connection& connection);

struct MigrationLedgerRow {
  std::string name;
  std::string checksum;
};

// "SELECT name, checksum FROM schema_migrations WHERE version = ?1": the row, or none.
sqlite::SqliteResult<std::optional<MigrationLedgerRow>> read_migration_ledger_row(sqlite::Connection& connection,
                                                                                  std::int64_t version);

// "0.1.1".
std::string_view current_application_version();

}  // namespace tamrel::database
