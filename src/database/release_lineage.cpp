#include "database/release_lineage.h"

#include <fmt/format.h>

#include "base/hash.h"
#include "database/integrity_check.h"
#include "database/open_checks.h"
#include "database/schema_lineage.h"
#include "platform/wall_clock.h"

namespace tamrel::database {
namespace {

constexpr std::string_view kRequiredAfterMigration = "This release database is schema {}; schema {} is required after migration.";
constexpr std::string_view kUnexpectedBaselineVersion = "The staged release baseline has an unexpected schema version.";

std::unexpected<std::string> failed(std::string_view sentence, const sqlite::SqliteError& error) {
  return std::unexpected(fmt::format(fmt::runtime(sentence), error.display_text()));
}

std::unexpected<std::string> failed(std::string_view sentence, std::int64_t version, const sqlite::SqliteError& error) {
  return std::unexpected(fmt::format(fmt::runtime(sentence), version, error.display_text()));
}

std::unexpected<std::string> refused(std::string sentence) { return std::unexpected(std::move(sentence)); }

// Ends a failed step of a transaction this module opened: rolls back when SQLite still holds it.
template <class T>
std::expected<T, std::string> roll_back_on_failure(sqlite::Connection& connection, std::expected<T, std::string> outcome) {
  if (!outcome && connection.in_transaction()) (void)connection.exec_batch("ROLLBACK");
  return outcome;
}

std::expected<void, std::string> check_baseline_row(sqlite::Connection& connection, const ReleaseCatalogue& catalogue) {
  auto statement = connection.prepare("SELECT version, name, checksum FROM schema_migrations WHERE version = ?1");
  if (!statement) return failed("Could not read the release baseline ledger: {}", statement.error());
  if (auto bound = statement->bind_all(std::int64_t{1}); !bound) {
    return failed("Could not read the release baseline ledger: {}", bound.error());
  }
  if (auto row = statement->step_required_row(); !row) return failed("Could not read the release baseline ledger: {}", row.error());
  auto version = statement->read_int64(0);
  auto name = version ? statement->read_text(1) : std::unexpected(version.error());
  auto checksum = name ? statement->read_text(2) : std::unexpected(name.error());
  if (!checksum) return failed("Could not read the release baseline ledger: {}", checksum.error());
  if (*version != 1 || *name != RELEASE_BASELINE_NAME || *checksum != catalogue.baseline_checksum) {
    return refused("The release baseline ledger does not match this Tamrel build. The database was not modified.");
  }
  return {};
}

std::expected<void, std::string> check_migration_rows(sqlite::Connection& connection, const ReleaseCatalogue& catalogue,
                                                      std::int64_t version) {
  for (const ReleaseMigration& migration : catalogue.migrations) {
    auto row = read_migration_ledger_row(connection, migration.version);
    if (!row) return failed("Could not inspect release migration {}: {}", migration.version, row.error());
    if (migration.version > version) {
      if (*row) return refused("The release migration ledger contains a migration beyond SQLite user_version.");
      continue;
    }
    if (!*row) {
      return refused(fmt::format("Release migration {} is missing. The database was not modified.", migration.version));
    }
    if ((*row)->name != migration.name || (*row)->checksum != migration.checksum) {
      return refused(fmt::format("Release migration {} does not match this Tamrel build. The database was not modified.",
                                 migration.version));
    }
  }
  return {};
}

std::expected<void, std::string> require_release_version(sqlite::Connection& connection, const LibrarySchema& schema,
                                                         std::int64_t required, std::string_view sentence) {
  auto version = inspect_release_schema(connection, schema);
  if (!version) return std::unexpected(std::move(version.error()));
  if (*version != required) return refused(fmt::format(fmt::runtime(sentence), *version, required));
  return {};
}

std::expected<void, std::string> insert_ledger_row(sqlite::Connection& connection, std::int64_t version,
                                                   std::string_view name, std::string_view checksum,
                                                   std::string_view failure_sentence) {
  auto now = platform::platform_now_unix_ms();
  if (!now) return std::unexpected(std::move(now.error()));
  auto statement =
      connection.prepare("INSERT INTO schema_migrations(version, name, checksum, applied_at) VALUES (?1, ?2, ?3, ?4)");
  auto inserted = [&]() -> sqlite::SqliteResult<void> {
    if (!statement) return std::unexpected(std::move(statement.error()));
    if (auto bound = statement->bind_all(version, name, checksum, *now); !bound) return bound;
    if (auto executed = statement->execute(); !executed) return std::unexpected(std::move(executed.error()));
    return {};
  }();
  if (!inserted) return std::unexpected(fmt::format(fmt::runtime(failure_sentence), inserted.error().display_text()));
  return {};
}

}  // namespace

std::expected<std::int64_t, std::string> inspect_release_schema(sqlite::Connection& connection,
                                                                 const LibrarySchema& schema) {
  const ReleaseCatalogue& catalogue = *schema.release;
  auto lineage = sqlite::query_single_value(connection, "SELECT value FROM schema_metadata WHERE key = 'schema_lineage'",
                                            &sqlite::Statement::read_text);
  if (!lineage && lineage.error().kind() != sqlite::SqliteErrorKind::no_row) {
    return failed("Could not read the release schema lineage: {}", lineage.error());
  }
  if (!lineage || *lineage != RELEASE_LINEAGE) return refused("The release schema lineage does not match this Tamrel build.");

  auto version = sqlite::query_single_value(connection, "PRAGMA user_version", &sqlite::Statement::read_int64);
  if (!version) return failed("Could not read the release SQLite user_version: {}", version.error());
  if (*version < 1 || *version > RELEASE_SCHEMA_VERSION) {
    return refused(fmt::format("Release schema {} is not supported by this Tamrel build.", *version));
  }

  auto ledger_rows = sqlite::query_single_value(connection, "SELECT COUNT(*) FROM schema_migrations",
                                                &sqlite::Statement::read_int64);
  if (!ledger_rows) return failed("Could not inspect the release migration ledger: {}", ledger_rows.error());
  if (*ledger_rows != *version) {
    return refused("The release migration ledger does not match SQLite user_version. The database was not modified.");
  }
  if (auto baseline = check_baseline_row(connection, catalogue); !baseline) return std::unexpected(std::move(baseline.error()));
  if (auto rows = check_migration_rows(connection, catalogue, *version); !rows) return std::unexpected(std::move(rows.error()));

  auto repairs = sqlite::query_single_value(connection, "SELECT COUNT(*) FROM data_repairs", &sqlite::Statement::read_int64);
  if (!repairs) return failed("Could not inspect the release repair ledger: {}", repairs.error());
  if (*repairs > 0) {
    return refused("The release repair ledger contains an unsupported repair. The database was not modified.");
  }
  if (auto content = check_library_entry_content(connection, *schema.checks); !content) {
    return std::unexpected(std::move(content.error()));
  }
  return *version;
}

std::expected<void, std::string> require_current_release_schema(sqlite::Connection& connection,
                                                                const LibrarySchema& schema) {
  return require_release_version(connection, schema, RELEASE_SCHEMA_VERSION, kRequiredAfterMigration);
}

std::expected<void, std::string> require_release_baseline_version(sqlite::Connection& connection,
                                                                  const LibrarySchema& schema) {
  return require_release_version(connection, schema, 1, kUnexpectedBaselineVersion);
}

std::expected<void, std::string> set_release_lineage(sqlite::Connection& connection, const LibrarySchema& schema) {
  auto statement = connection.prepare(
      "INSERT INTO schema_metadata(key, value) VALUES ('schema_lineage', ?1) "
      "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  auto upserted = [&]() -> sqlite::SqliteResult<void> {
    if (!statement) return std::unexpected(std::move(statement.error()));
    if (auto bound = statement->bind_all(RELEASE_LINEAGE); !bound) return bound;
    if (auto executed = statement->execute(); !executed) return std::unexpected(std::move(executed.error()));
    return {};
  }();
  if (!upserted) return failed("Could not set the release schema lineage: {}", upserted.error());
  if (auto cleared = connection.exec_batch("DELETE FROM schema_migrations"); !cleared) {
    return failed("Could not replace the legacy migration ledger: {}", cleared.error());
  }
  if (auto cleared = connection.exec_batch("DELETE FROM data_repairs"); !cleared) {
    return failed("Could not replace the legacy repair ledger: {}", cleared.error());
  }
  if (auto recorded = insert_ledger_row(connection, 1, RELEASE_BASELINE_NAME, schema.release->baseline_checksum,
                                        "Could not record the release baseline: {}");
      !recorded) {
    return recorded;
  }
  if (auto stamped = connection.exec_batch("PRAGMA user_version = 1"); !stamped) {
    return failed("Could not stamp the release schema version: {}", stamped.error());
  }
  return {};
}

std::expected<void, std::string> apply_release_migration(sqlite::Connection& connection,
                                                         const ReleaseMigration& migration,
                                                         const LibrarySchema& schema) {
  if (sha256_hex(migration.sql) != migration.checksum) {
    return refused(fmt::format("Bundled release migration {} checksum mismatch.", migration.version));
  }
  if (auto applied = connection.exec_batch(migration.sql); !applied) {
    return failed("Could not apply release migration {}: {}", migration.version, applied.error());
  }
  if (auto recorded = insert_ledger_row(connection, migration.version, migration.name, migration.checksum,
                                        fmt::format("Could not record release migration {}: {{}}", migration.version));
      !recorded) {
    return recorded;
  }
  if (auto stamped = connection.exec_batch(fmt::format("PRAGMA user_version = {}", migration.version)); !stamped) {
    return failed("Could not set release SQLite user_version to {}: {}", migration.version, stamped.error());
  }
  if (auto inspected = inspect_release_schema(connection, schema); !inspected) {
    return std::unexpected(std::move(inspected.error()));
  }
  return check_migrated_database_integrity(connection);
}

std::expected<void, std::string> initialize_release_baseline(sqlite::Connection& connection,
                                                             const LibrarySchema& schema) {
  if (auto begun = connection.exec_batch("BEGIN IMMEDIATE"); !begun) {
    return failed("Could not begin release-baseline initialization: {}", begun.error());
  }
  auto created = [&]() -> std::expected<void, std::string> {
    if (auto baseline = connection.exec_batch(schema.release->baseline_sql); !baseline) {
      return failed("Could not create the Tamrel 0.1 release schema: {}", baseline.error());
    }
    if (auto lineage = set_release_lineage(connection, schema); !lineage) return lineage;
    if (auto first = require_release_baseline_version(connection, schema); !first) return first;
    for (const ReleaseMigration& migration : schema.release->migrations) {
      if (auto applied = apply_release_migration(connection, migration, schema); !applied) return applied;
    }
    if (auto current = require_current_release_schema(connection, schema); !current) return current;
    if (auto committed = connection.exec_batch("COMMIT"); !committed) {
      return failed("Could not commit the Tamrel 0.1 release schema: {}", committed.error());
    }
    return {};
  }();
  return roll_back_on_failure(connection, std::move(created));
}

namespace {

// Release migration 6 turns the deck folders and document collections into subjects, but its
// text holds only what a library without organisation rows needs. Until the conversion of those
// rows exists, a library below 6 that still holds any of them is refused before any migration
// runs, so that nothing of it is lost and the file stays as it was. The object names are fixed.
std::expected<void, std::string> refuse_unconverted_organisation(sqlite::Connection& connection) {
  const auto holds = [&](std::string_view object, std::string_view check, std::string_view rows)
      -> std::expected<bool, std::string> {
    auto present = connection.prepare(check);
    if (!present) return failed("Could not inspect the library organisation: {}", present.error());
    if (auto bound = present->bind_all(object); !bound) {
      return failed("Could not inspect the library organisation: {}", bound.error());
    }
    auto row = present->step();
    if (!row) return failed("Could not inspect the library organisation: {}", row.error());
    if (!*row) return false;
    auto counted = connection.prepare(rows);
    if (!counted) return failed("Could not inspect the library organisation: {}", counted.error());
    auto found = counted->step();
    if (!found) return failed("Could not inspect the library organisation: {}", found.error());
    return *found;
  };
  constexpr std::string_view kTable = "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1";
  constexpr std::string_view kDecksColumn = "SELECT 1 FROM pragma_table_info('decks') WHERE name = ?1";
  constexpr std::string_view kCollectionsColumn =
      "SELECT 1 FROM pragma_table_info('document_collections') WHERE name = ?1";
  const struct {
    std::string_view object;
    std::string_view check;
    std::string_view rows;
  } legacy[] = {
      {"deck_folders", kTable, "SELECT 1 FROM deck_folders LIMIT 1"},
      {"document_collection_memberships", kTable, "SELECT 1 FROM document_collection_memberships LIMIT 1"},
      {"document_collection_ranges", kTable, "SELECT 1 FROM document_collection_ranges LIMIT 1"},
      {"folder_id", kDecksColumn, "SELECT 1 FROM decks WHERE folder_id IS NOT NULL LIMIT 1"},
      {"parent_id", kCollectionsColumn, "SELECT 1 FROM document_collections WHERE parent_id IS NOT NULL LIMIT 1"},
  };
  for (const auto& entry : legacy) {
    auto held = holds(entry.object, entry.check, entry.rows);
    if (!held) return std::unexpected(std::move(held.error()));
    if (*held) {
      return refused(
          "This library still holds deck folders or collection memberships that this Tamrel build cannot turn "
          "into subjects yet. The database was not modified.");
    }
  }
  return {};
}

}  // namespace

std::expected<bool, std::string> migrate_release_database(sqlite::Connection& connection, const LibrarySchema& schema) {
  auto version = inspect_release_schema(connection, schema);
  if (!version) return std::unexpected(std::move(version.error()));
  if (*version < 6) {
    if (auto unconverted = refuse_unconverted_organisation(connection); !unconverted) {
      return std::unexpected(std::move(unconverted.error()));
    }
  }
  bool applied_any = false;
  for (const ReleaseMigration& migration : schema.release->migrations) {
    if (migration.version <= *version || migration.version > RELEASE_SCHEMA_VERSION) continue;
    if (auto begun = connection.exec_batch("BEGIN IMMEDIATE"); !begun) {
      return failed("Could not begin release migration {}: {}", migration.version, begun.error());
    }
    if (auto applied = roll_back_on_failure(connection, apply_release_migration(connection, migration, schema));
        !applied) {
      return std::unexpected(std::move(applied.error()));
    }
    auto committed = connection.exec_batch("COMMIT");
    if (connection.in_transaction()) (void)connection.exec_batch("ROLLBACK");
    if (!committed) return failed("Could not commit release migration {}: {}", migration.version, committed.error());
    applied_any = true;
  }
  if (auto current = require_release_version(connection, schema, RELEASE_SCHEMA_VERSION, kRequiredAfterMigration);
      !current) {
    return std::unexpected(std::move(current.error()));
  }
  return applied_any;
}

std::expected<void, std::string> stage_release_conversion(sqlite::Connection&, const LibrarySchema&) {
  return refused(
      "Converting a legacy public library into the release lineage is not available in this Tamrel build. "
      "The database was not modified.");
}

}  // namespace tamrel::database
