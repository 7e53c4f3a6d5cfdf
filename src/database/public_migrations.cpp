#include "database/public_migrations.h"

#include <fmt/format.h>

#include <limits>

#include "database/evidence_backfill.h"
#include "database/integrity_check.h"
#include "logging/diagnostic_event.h"
#include "platform/wall_clock.h"

namespace tamrel::database {
namespace {

constexpr std::int64_t kEvidenceBackfillVersion = 18;

void emit_migration_event(std::string_view event, std::string_view message, const PublicMigration& migration,
                          const std::int64_t* duration_ms) {
  json::Object fields;
  fields.append_unchecked("version", json::Value::from_i64(migration.version));
  fields.append_unchecked("name", migration.name);
  if (duration_ms != nullptr) fields.append_unchecked("durationMs", json::Value::from_i64(*duration_ms));
  emit_diagnostic_event(DiagnosticLevel::info, "database.migration", event, message, json::Value(std::move(fields)));
}

std::expected<void, std::string> record_migration(sqlite::Connection& connection, const PublicMigration& migration,
                                                  std::int64_t applied_at) {
  auto statement =
      connection.prepare("INSERT INTO schema_migrations (version, name, checksum, applied_at) VALUES (?1, ?2, ?3, ?4)");
  auto recorded = [&]() -> sqlite::SqliteResult<void> {
    if (!statement) return std::unexpected(std::move(statement.error()));
    if (auto bound = statement->bind_all(migration.version, migration.name, migration.checksum, applied_at); !bound) {
      return bound;
    }
    if (auto executed = statement->execute(); !executed) return std::unexpected(std::move(executed.error()));
    return {};
  }();
  if (!recorded) {
    return std::unexpected(
        fmt::format("Could not record migration {}: {}", migration.version, recorded.error().display_text()));
  }
  return {};
}

// Steps 4 to 9 of one migration, inside its transaction.
std::expected<void, std::string> run_migration_body(sqlite::Connection& connection, const PublicMigration& migration,
                                                    const LibrarySchema& schema) {
  if (auto applied = connection.exec_batch(migration.sql); !applied) {
    return std::unexpected(
        fmt::format("Could not apply migration {}: {}", migration.version, applied.error().display_text()));
  }
  if (migration.version == kEvidenceBackfillVersion) {
    if (auto backfilled = backfill_document_evidence(connection, *schema.evidence_writer); !backfilled) {
      return std::unexpected(std::move(backfilled.error().message));
    }
    if (auto verified = schema.checks->run(OpenCheckSlot::canonical_evidence, connection, migration.version);
        !verified) {
      return verified;
    }
  }
  auto now = platform::platform_now_unix_ms();
  if (!now) return std::unexpected(std::move(now.error()));
  if (auto recorded = record_migration(connection, migration, *now); !recorded) return recorded;
  if (auto stamped = connection.exec_batch(fmt::format("PRAGMA user_version = {};", migration.version)); !stamped) {
    return std::unexpected(fmt::format("Could not set SQLite user_version: {}", stamped.error().display_text()));
  }
  if (migration.table_rebuild) {
    if (auto checked = check_migrated_database_integrity(connection); !checked) return checked;
  }
  return {};
}

}  // namespace

std::int64_t saturating_milliseconds(std::chrono::nanoseconds elapsed) {
  if (elapsed.count() <= 0) return 0;
  // A signed 64-bit nanosecond count divided by a million always fits; the cap is kept so that a
  // wider clock representation cannot overflow the field.
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  return milliseconds > std::numeric_limits<std::int64_t>::max() ? std::numeric_limits<std::int64_t>::max()
                                                                  : static_cast<std::int64_t>(milliseconds);
}

std::expected<void, std::string> apply_public_migration(sqlite::Connection& connection, const PublicMigration& migration,
                                                        const LibrarySchema& schema) {
  const auto started = std::chrono::steady_clock::now();
  emit_migration_event("database_migration_started", "A public database migration started.", migration, nullptr);
  if (auto begun = connection.exec_batch("BEGIN IMMEDIATE"); !begun) {
    return std::unexpected(
        fmt::format("Could not begin database migration {}: {}", migration.version, begun.error().display_text()));
  }
  if (auto body = run_migration_body(connection, migration, schema); !body) {
    if (connection.in_transaction()) (void)connection.exec_batch("ROLLBACK");
    return body;
  }
  auto committed = connection.exec_batch("COMMIT");
  if (connection.in_transaction()) (void)connection.exec_batch("ROLLBACK");
  if (!committed) {
    return std::unexpected(
        fmt::format("Could not commit migration {}: {}", migration.version, committed.error().display_text()));
  }
  const std::int64_t duration_ms = saturating_milliseconds(std::chrono::steady_clock::now() - started);
  emit_migration_event("database_migration_completed", "A public database migration completed.", migration,
                       &duration_ms);
  return {};
}

}  // namespace tamrel::database
