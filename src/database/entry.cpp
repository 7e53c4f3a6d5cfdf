#include "database/entry.h"

#include <fmt/format.h>

#include "data_repairs/data_repairs.h"
#include "database/backup_check.h"
#include "database/public_migrations.h"
#include "database/schema_lineage.h"
#include "database/sqlite_error_mapping.h"
#include "database/table_rebuild.h"

namespace tamrel::database {
namespace {

constexpr std::int64_t kFirstSchemaWithKnowledge = 14;
constexpr std::int64_t kFirstSchemaWithEvidence = 18;
constexpr std::int64_t kFirstSchemaWithHistoricalImages = 2;
constexpr std::int64_t kLastSchemaWithHistoricalImages = 18;
constexpr std::int64_t kFirstSchemaWithImageSets = 19;
constexpr std::int64_t kFirstSchemaWithImageExtractionCache = 20;
constexpr std::int64_t kFirstSchemaWithImageProcessing = 21;

struct LedgerEntry {
  std::int64_t version = 0;
  std::string name;
  std::string checksum;
};

// The whole ledger in version order; at most the table's length plus one row is kept, since the
// row after the last known entry already refuses the ledger.
std::expected<std::vector<LedgerEntry>, std::string> scan_ledger(sqlite::Connection& connection) {
  auto statement = connection.prepare("SELECT version, name, checksum FROM schema_migrations ORDER BY version");
  if (!statement) {
    return std::unexpected(fmt::format("Could not inspect the migration ledger: {}", statement.error().display_text()));
  }
  std::vector<LedgerEntry> rows;
  for (;;) {
    auto has_row = statement->step();
    if (!has_row) {
      const std::string_view sentence =
          rows.empty() ? "Could not read the migration ledger: {}" : "Could not read a migration ledger row: {}";
      return std::unexpected(fmt::format(fmt::runtime(sentence), has_row.error().display_text()));
    }
    if (!*has_row) return rows;
    auto version = statement->read_int64(0);
    if (!version) return std::unexpected(fmt::format("Invalid migration version: {}", version.error().display_text()));
    auto name = statement->read_text(1);
    if (!name) return std::unexpected(fmt::format("Invalid migration name: {}", name.error().display_text()));
    auto checksum = statement->read_text(2);
    if (!checksum) return std::unexpected(fmt::format("Invalid migration checksum: {}", checksum.error().display_text()));
    rows.push_back({*version, std::move(*name), std::move(*checksum)});
    if (rows.size() > LATEST_PUBLIC_SCHEMA_VERSION) return rows;
  }
}

std::expected<void, std::string> check_ledger_rows(const std::vector<LedgerEntry>& rows, PublicMigrationTable table) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const LedgerEntry& row = rows[i];
    if (row.version > LATEST_PUBLIC_SCHEMA_VERSION) {
      return std::unexpected(fmt::format(
          "This database uses public schema {0}, but this Tamrel build supports through public schema {1}. Update or "
          "check out a build that supports schema {0} before retrying. The database was not modified.",
          row.version, LATEST_PUBLIC_SCHEMA_VERSION));
    }
    if (i >= static_cast<std::size_t>(LATEST_PUBLIC_SCHEMA_VERSION) || i >= table.size()) {
      return std::unexpected(std::string("The migration ledger has unexpected rows. The database was not modified."));
    }
    const PublicMigration& entry = table[i];
    if (row.version != entry.version || row.name != entry.name || row.checksum.size() != 64 ||
        row.checksum != entry.checksum) {
      return std::unexpected(fmt::format(
          "The migration ledger is not an exact supported prefix at version {}. The database was not modified.",
          entry.version));
    }
  }
  return {};
}

// The stored-content checks of a public library at `version`, in their fixed order.
std::expected<void, std::string> run_entry_ladder(sqlite::Connection& connection, std::int64_t version,
                                                  const OpenCheckRegistry& checks) {
  if (auto repairs = data_repairs::read_data_repair_ledger(connection); !repairs) return repairs;
  if (auto questions = checks.run(OpenCheckSlot::questions, connection, version); !questions) return questions;
  if (version >= kFirstSchemaWithKnowledge) {
    if (auto knowledge = checks.run(OpenCheckSlot::knowledge, connection, version); !knowledge) return knowledge;
  }
  if (version >= kFirstSchemaWithEvidence) {
    if (auto evidence = checks.run(OpenCheckSlot::canonical_evidence, connection, version); !evidence) return evidence;
  }
  if (version >= kFirstSchemaWithHistoricalImages && version <= kLastSchemaWithHistoricalImages) {
    if (auto images = check_historical_image_sources(connection); !images) return images;
  }
  if (version >= kFirstSchemaWithImageSets) {
    if (auto owned = checks.run(OpenCheckSlot::image_set_ownership, connection, version); !owned) return owned;
  }
  if (version >= kFirstSchemaWithImageExtractionCache) {
    if (auto cache = checks.run(OpenCheckSlot::image_extraction_cache, connection, version); !cache) return cache;
  }
  if (version >= kFirstSchemaWithImageProcessing) {
    if (auto processing = checks.run(OpenCheckSlot::image_processing_integrity, connection, version); !processing) {
      return processing;
    }
  }
  return {};
}

}  // namespace

std::expected<void, std::string> require_public_migration_ledger(sqlite::Connection& connection) {
  auto exists = sqlite::query_single_value(
      connection, "SELECT EXISTS(SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'schema_migrations')",
      &sqlite::Statement::read_bool);
  if (!exists) {
    return std::unexpected(fmt::format("Could not inspect the public migration ledger: {}", exists.error().display_text()));
  }
  if (!*exists) return std::unexpected(std::string("The public schema lineage is present but its migration ledger is missing."));
  return {};
}

std::expected<std::int64_t, std::string> verify_migration_ledger(sqlite::Connection& connection,
                                                                 const LibrarySchema& schema) {
  if (auto ledger = require_public_migration_ledger(connection); !ledger) return std::unexpected(std::move(ledger.error()));
  auto rows = scan_ledger(connection);
  if (!rows) return std::unexpected(std::move(rows.error()));
  if (auto exact = check_ledger_rows(*rows, schema.public_migrations); !exact) return std::unexpected(std::move(exact.error()));
  auto user_version = read_user_version(connection);
  if (!user_version) return std::unexpected(std::move(user_version.error()));
  if (rows->empty() || *user_version != rows->back().version) {
    return std::unexpected(
        std::string("SQLite user_version and the migration ledger disagree or are empty. The database was not modified."));
  }
  const std::int64_t version = rows->back().version;
  if (auto content = run_entry_ladder(connection, version, *schema.checks); !content) {
    return std::unexpected(std::move(content.error()));
  }
  return version;
}

std::expected<void, std::string> check_historical_image_sources(sqlite::Connection& connection) {
  auto present = sqlite::query_single_value(
      connection, "SELECT EXISTS(SELECT 1 FROM documents WHERE source_format IN ('image_bundle', 'image'))",
      &sqlite::Statement::read_bool);
  if (!present) {
    return std::unexpected(fmt::format("Could not inspect image source contracts: {}", present.error().display_text()));
  }
  if (*present) {
    return std::unexpected(
        std::string("This library contains an unsupported historical image source. The database was not modified."));
  }
  return {};
}

std::expected<bool, std::string> run_public_migrations(sqlite::Connection& connection, const LibrarySchema& schema) {
  if (auto ledger = require_public_migration_ledger(connection); !ledger) return std::unexpected(std::move(ledger.error()));
  auto latest = sqlite::query_single_value(connection, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations",
                                           &sqlite::Statement::read_int64);
  if (!latest) {
    return std::unexpected(fmt::format("Could not read the database schema version: {}", latest.error().display_text()));
  }
  if (*latest > LATEST_PUBLIC_SCHEMA_VERSION) {
    return std::unexpected(fmt::format("This database was created by a newer Tamrel version (public schema {}).", *latest));
  }
  bool applied_any = false;
  for (const PublicMigration& migration : schema.public_migrations) {
    auto row = read_migration_ledger_row(connection, migration.version);
    if (!row) {
      return std::unexpected(
          fmt::format("Could not inspect migration {}: {}", migration.version, row.error().display_text()));
    }
    if (*row) {
      if ((*row)->name == migration.name && (*row)->checksum == migration.checksum) continue;
      return std::unexpected(fmt::format(
          "Public migration {} does not match this application build. The database was not modified.", migration.version));
    }
    auto applied = migration.table_rebuild ? apply_table_rebuild_migration(connection, migration, schema)
                                           : apply_public_migration(connection, migration, schema);
    if (!applied) return std::unexpected(std::move(applied.error()));
    applied_any = true;
  }
  return applied_any;
}

Result<LineageAndVersion> read_schema_lineage(sqlite::Connection& connection, const LibrarySchema& schema) {
  if (auto proven = check_backup_schema_lineage(connection, schema); !proven) return std::unexpected(std::move(proven.error()));
  auto lineage = sqlite::query_single_value(connection, "SELECT value FROM schema_metadata WHERE key = 'schema_lineage'",
                                            &sqlite::Statement::read_text);
  if (!lineage) return std::unexpected(database_error(lineage.error()));
  auto version = read_user_version(connection);
  if (!version) return std::unexpected(CommandError("invalid_backup", std::move(version.error())));
  return LineageAndVersion{std::move(*lineage), *version};
}

}  // namespace tamrel::database
