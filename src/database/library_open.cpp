#include "database/library_open.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <chrono>

#include "base/utf8.h"
#include "data_repairs/data_repairs.h"
#include "database/entry.h"
#include "database/integrity_check.h"
#include "database/public_migrations.h"
#include "database/release_lineage.h"
#include "database/schema_lineage.h"
#include "logging/diagnostic_event.h"
#include "logging/diagnostic_filter.h"

namespace tamrel::database {
namespace {

using OpenStep = std::expected<void, std::string>;

constexpr int kBusyTimeoutMilliseconds = 5000;
constexpr std::string_view kDurabilitySettings =
    "PRAGMA foreign_keys = ON;\n             PRAGMA journal_mode = WAL;\n             PRAGMA synchronous = FULL;";
constexpr std::string_view kPrePublicRefusal =
    "PRE_PUBLIC_DATABASE_REQUIRES_RESET: This database predates Tamrel's public schema baseline. Stop Tamrel, preserve "
    "a backup if needed, and run scripts/reset-pre-public-data.sh with the exact application data directory. The "
    "database was not modified.";

std::unexpected<std::string> refused(std::string sentence) { return std::unexpected(std::move(sentence)); }

std::string unsupported_lineage(std::string_view lineage) {
  return fmt::format("This database belongs to an unsupported schema lineage ({}). The database was not modified.",
                     lineage);
}

// What step 5 learned about a release library: whether it is already at release schema 26.
struct PreCheck {
  bool release_is_current = false;
};

std::expected<PreCheck, std::string> pre_check(sqlite::Connection& connection, const SchemaLineage& lineage,
                                               const LibrarySchema& schema) {
  switch (lineage.kind) {
    case SchemaLineage::Kind::Empty: {
      auto user_version = read_user_version(connection);
      if (!user_version) return std::unexpected(std::move(user_version.error()));
      if (*user_version != 0) {
        return refused("An empty database has an unknown schema version. The database was not modified.");
      }
      return PreCheck{};
    }
    case SchemaLineage::Kind::Release: {
      auto version = inspect_release_schema(connection, schema);
      if (!version) return std::unexpected(std::move(version.error()));
      if (auto sound = check_migrated_database_integrity(connection); !sound) return std::unexpected(std::move(sound.error()));
      return PreCheck{*version == RELEASE_SCHEMA_VERSION};
    }
    case SchemaLineage::Kind::LegacyPublic: {
      // Without the public migration texts this build can neither prove nor convert the ledger.
      if (!public_migration_texts_present(schema.public_migrations)) return refused(unsupported_lineage(LEGACY_LINEAGE));
      auto version = verify_migration_ledger(connection, schema);
      if (!version) return std::unexpected(std::move(version.error()));
      if (auto sound = check_migrated_database_integrity(connection); !sound) return std::unexpected(std::move(sound.error()));
      return PreCheck{};
    }
    case SchemaLineage::Kind::PrePublic:
      return refused(std::string(kPrePublicRefusal));
    case SchemaLineage::Kind::Unsupported:
      return refused(unsupported_lineage(lineage.unsupported_lineage));
  }
  return refused(unsupported_lineage("missing"));
}

OpenStep configure_connection(sqlite::Connection& connection) {
  if (const int rc = sqlite3_busy_timeout(connection.handle(), kBusyTimeoutMilliseconds); rc != SQLITE_OK) {
    return refused(fmt::format("Could not configure SQLite busy timeout: {}",
                               sqlite::SqliteError::reported(connection.handle(), rc).display_text()));
  }
  if (auto configured = connection.exec_batch(kDurabilitySettings); !configured) {
    return refused(fmt::format("Could not configure SQLite durability settings: {}", configured.error().display_text()));
  }
  return {};
}

std::expected<void, std::string> normalize_legacy_public(sqlite::Connection& connection, const LibrarySchema& schema) {
  if (auto ledger = data_repairs::read_data_repair_ledger(connection); !ledger) return ledger;
  if (auto migrated = run_public_migrations(connection, schema); !migrated) return std::unexpected(std::move(migrated.error()));
  if (auto repaired = data_repairs::apply_pending_data_repairs(connection, LATEST_PUBLIC_SCHEMA_VERSION); !repaired) {
    return repaired;
  }
  if (auto ledger = data_repairs::read_data_repair_ledger(connection); !ledger) return ledger;
  auto version = verify_migration_ledger(connection, schema);
  if (!version) return std::unexpected(std::move(version.error()));
  if (*version != LATEST_PUBLIC_SCHEMA_VERSION) {
    return refused("Legacy database normalization did not reach public-v1 schema 30.");
  }
  if (auto converted = schema.release_conversion(connection, schema); !converted) return converted;
  return require_current_release_schema(connection, schema);
}

// Step 8; answers whether the schema changed.
std::expected<bool, std::string> bring_to_current_release(sqlite::Connection& connection, const SchemaLineage& lineage,
                                                          const PreCheck& checked, const LibrarySchema& schema) {
  switch (lineage.kind) {
    case SchemaLineage::Kind::Empty:
      if (auto created = initialize_release_baseline(connection, schema); !created) {
        return std::unexpected(std::move(created.error()));
      }
      if (auto current = require_current_release_schema(connection, schema); !current) {
        return std::unexpected(std::move(current.error()));
      }
      return true;
    case SchemaLineage::Kind::Release:
      if (checked.release_is_current) return false;
      if (auto migrated = migrate_release_database(connection, schema); !migrated) {
        return std::unexpected(std::move(migrated.error()));
      }
      if (auto current = require_current_release_schema(connection, schema); !current) {
        return std::unexpected(std::move(current.error()));
      }
      return true;
    case SchemaLineage::Kind::LegacyPublic:
      if (auto normalized = normalize_legacy_public(connection, schema); !normalized) {
        return std::unexpected(std::move(normalized.error()));
      }
      return true;
    case SchemaLineage::Kind::PrePublic:
    case SchemaLineage::Kind::Unsupported:
      break;
  }
  return std::unexpected(unsupported_lineage("missing"));
}

void emit_open_started(const std::filesystem::path& path) {
  json::Object fields;
  fields.append_unchecked("fileName", library_file_name_for_log(path));
  emit_diagnostic_event(DiagnosticLevel::debug, "database.connection", "database_open_started",
                        "The local SQLite database is being opened.", json::Value(std::move(fields)));
}

void emit_schema_ready(bool migration_applied, std::int64_t duration_ms) {
  json::Object fields;
  fields.append_unchecked("schemaLineage", RELEASE_LINEAGE);
  fields.append_unchecked("schemaVersion", json::Value::from_i64(RELEASE_SCHEMA_VERSION));
  fields.append_unchecked("migrationApplied", migration_applied);
  fields.append_unchecked("durationMs", json::Value::from_i64(duration_ms));
  emit_diagnostic_event(DiagnosticLevel::info, "database.migration", "database_schema_ready",
                        "The release database schema is ready.", json::Value(std::move(fields)));
}

}  // namespace

std::string library_file_name_for_log(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  if (name.empty() || name == "." || name == ".." || !utf8::is_valid(name)) return "library.sqlite3";
  return name;
}

std::expected<Database, std::string> open_library_database(const std::filesystem::path& path,
                                                           sqlite::ConnectionOrigin origin, const LibrarySchema& schema) {
  emit_open_started(path);
  auto connection = sqlite::open_connection(path, sqlite::open_flags::library, origin);
  if (!connection) {
    return refused(fmt::format("Could not open the local SQLite database: {}", connection.error().display_text()));
  }
  // From here on, returning without the Database drops the connection, which closes it.
  const auto opened = std::chrono::steady_clock::now();
  auto lineage = inspect_schema_lineage(*connection);
  if (!lineage) return std::unexpected(std::move(lineage.error()));
  auto checked = pre_check(*connection, *lineage, schema);
  if (!checked) return std::unexpected(std::move(checked.error()));
  if (auto configured = configure_connection(*connection); !configured) return std::unexpected(std::move(configured.error()));
  auto migration_applied = bring_to_current_release(*connection, *lineage, *checked, schema);
  if (!migration_applied) return std::unexpected(std::move(migration_applied.error()));
  if (*migration_applied || diagnostic_filter_allows(DiagnosticLevel::debug, "tamrel.database.integrity")) {
    if (auto sound = check_migrated_database_integrity(*connection); !sound) return std::unexpected(std::move(sound.error()));
  }
  emit_schema_ready(*migration_applied, saturating_milliseconds(std::chrono::steady_clock::now() - opened));
  return Database(std::move(*connection));
}

}  // namespace tamrel::database
