// Fixtures for the library schema tests: a synthetic 30-entry public migration table whose
// entries create small tables (entry 1 the ledgers and the tables the checks read, entry 2 the
// source-block tables the repairs and the evidence backfill read, entries 15 and 21 table
// rebuilds), a release catalogue of small migrations that a test may break, a registry that
// records which checks ran, an evidence writer that records its calls, and file helpers.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/hash.h"
#include "database/entry.h"
#include "database/library_schema.h"
#include "database/public_migrations.h"
#include "database/release_lineage.h"
#include "database/release_schema.h"
#include "database/sqlite/connection.h"

namespace tamrel::database::testing {

// A connection like the library's: foreign keys enforced (a connection setting; nothing is written).
inline sqlite::Connection open_file(const std::filesystem::path& path) {
  auto connection = sqlite::open_connection(path, sqlite::open_flags::library, sqlite::ConnectionOrigin::own);
  EXPECT_TRUE(connection.has_value()) << connection.error().display_text();
  EXPECT_TRUE(connection->exec_batch("PRAGMA foreign_keys = ON").has_value());
  return std::move(*connection);
}

// Shows expected values in failure messages.
template <class T>
std::string describe(const std::expected<T, std::string>& outcome) {
  if (!outcome) return "error: " + outcome.error();
  if constexpr (std::is_void_v<T>) {
    return "success";
  } else {
    return "value: " + ::testing::PrintToString(*outcome);
  }
}

inline void run_sql(sqlite::Connection& connection, std::string_view sql) {
  auto done = connection.exec_batch(sql);
  ASSERT_TRUE(done.has_value()) << sql << ": " << done.error().display_text();
}

inline std::int64_t query_int(sqlite::Connection& connection, std::string_view sql) {
  auto value = sqlite::query_single_value(connection, sql, &sqlite::Statement::read_int64);
  EXPECT_TRUE(value.has_value()) << sql << ": " << value.error().display_text();
  return value.value_or(-1);
}

inline std::string query_text(sqlite::Connection& connection, std::string_view sql) {
  auto value = sqlite::query_single_value(connection, sql, &sqlite::Statement::read_text);
  EXPECT_TRUE(value.has_value()) << sql << ": " << value.error().display_text();
  return value.value_or("");
}

inline std::vector<std::int64_t> ledger_versions(sqlite::Connection& connection) {
  std::vector<std::int64_t> versions;
  auto statement = connection.prepare("SELECT version FROM schema_migrations ORDER BY version");
  EXPECT_TRUE(statement.has_value());
  while (statement && statement->step().value_or(false)) versions.push_back(statement->read_int64(0).value_or(-1));
  return versions;
}

inline std::vector<std::int64_t> versions_from(std::int64_t first, std::int64_t last) {
  std::vector<std::int64_t> versions;
  for (std::int64_t v = first; v <= last; ++v) versions.push_back(v);
  return versions;
}

inline bool table_exists(sqlite::Connection& connection, std::string_view table) {
  auto exists = sqlite::query_single_value(
      connection, "SELECT EXISTS(SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1)",
      &sqlite::Statement::read_bool, table);
  return exists.value_or(false);
}

// SHA-256 of a whole file, to prove that a refusal left it byte for byte as it was.
inline std::string file_digest(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return sha256_hex(bytes);
}

// Entry 1: the ledgers, the lineage row and the tables the open-time checks and repairs read.
inline constexpr std::string_view kSyntheticPublicBaseline = R"sql(
CREATE TABLE schema_metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL) STRICT;
CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT NULL, checksum TEXT NOT NULL,
                                applied_at INTEGER NOT NULL) STRICT;
CREATE TABLE data_repairs (version INTEGER PRIMARY KEY, name TEXT NOT NULL, checksum TEXT NOT NULL,
                           applied_at INTEGER NOT NULL, changed_rows INTEGER NOT NULL DEFAULT 0
                           CHECK (changed_rows >= 0)) STRICT;
INSERT INTO schema_metadata (key, value) VALUES ('schema_lineage', 'tamrel-public-v1');
CREATE TABLE documents (id TEXT PRIMARY KEY, title TEXT NOT NULL, source_format TEXT NOT NULL DEFAULT 'pdf',
                        updated_at INTEGER NOT NULL DEFAULT 0, revision INTEGER NOT NULL DEFAULT 1);
CREATE TABLE notes (id TEXT PRIMARY KEY, note_type TEXT, content_format TEXT, content_schema_version INTEGER,
                    front_doc TEXT, back_doc TEXT);
)sql";

// Entry 2: the canonical source tables (files and units too, which the evidence write reads).
inline constexpr std::string_view kSyntheticCanonicalDocuments = R"sql(
CREATE TABLE document_source_files (
  document_id TEXT NOT NULL REFERENCES documents (id) ON DELETE CASCADE, file_ordinal INTEGER NOT NULL,
  sha256 TEXT NOT NULL, PRIMARY KEY (document_id, file_ordinal));
CREATE TABLE document_source_units (
  document_id TEXT NOT NULL REFERENCES documents (id) ON DELETE CASCADE, unit_number INTEGER NOT NULL,
  source_file_ordinal INTEGER NOT NULL, PRIMARY KEY (document_id, unit_number));
CREATE TABLE document_source_blocks (
  document_id TEXT NOT NULL REFERENCES documents (id) ON DELETE CASCADE,
  block_index INTEGER NOT NULL, block_ordinal INTEGER NOT NULL, source_unit_number INTEGER NOT NULL,
  role TEXT NOT NULL, text TEXT NOT NULL, parent_heading TEXT, heading_path_json TEXT NOT NULL DEFAULT '[]',
  geometry_json TEXT, confidence REAL, asset_ids_json TEXT NOT NULL DEFAULT '[]',
  attributes_json TEXT NOT NULL DEFAULT '{}', content_sha256 TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (document_id, block_index));
CREATE TABLE document_semantic_chunk_sources (
  document_id TEXT NOT NULL, chunk_index INTEGER NOT NULL, source_locator_json TEXT NOT NULL,
  full_text TEXT NOT NULL, element_types_json TEXT NOT NULL, heading_context TEXT,
  content_sha256 TEXT NOT NULL, PRIMARY KEY (document_id, chunk_index));
)sql";

inline std::string synthetic_public_sql(std::int64_t version) {
  switch (version) {
    case 1:
      return std::string(kSyntheticPublicBaseline);
    case 2:
      return std::string(kSyntheticCanonicalDocuments);
    case 6:
      return "CREATE TABLE source_citation_snapshots (source_document_id TEXT PRIMARY KEY, source_title TEXT NOT NULL,"
             " original_filename TEXT NOT NULL, source_format TEXT NOT NULL);";
    case 7:
      return "CREATE TABLE document_artifact_metadata (document_id TEXT PRIMARY KEY, document_title TEXT NOT NULL,"
             " applied_document_title TEXT, updated_at INTEGER NOT NULL DEFAULT 0);";
    case 14:
      return "CREATE TABLE knowledge_units (record_json TEXT); CREATE TABLE knowledge_analysis_windows (id TEXT PRIMARY KEY, report_json TEXT);";
    case 15:
      // A rebuild of a referenced table through a copy, as the real entry 15 does.
      return "CREATE TABLE notes_v15 (id TEXT PRIMARY KEY, note_type TEXT, content_format TEXT,"
             " content_schema_version INTEGER, front_doc TEXT, back_doc TEXT, question_definition TEXT);"
             " INSERT INTO notes_v15 SELECT id, note_type, content_format, content_schema_version, front_doc, back_doc,"
             " NULL FROM notes; DROP TABLE notes; ALTER TABLE notes_v15 RENAME TO notes;"
             " CREATE TABLE question_attempts (instance_id TEXT PRIMARY KEY, note_id TEXT REFERENCES notes (id),"
             " card_id TEXT, instance_hash TEXT, revision INTEGER, checkpoint_json TEXT);";
    case 18:
      return "CREATE TABLE document_evidence_payloads (sha256 TEXT PRIMARY KEY, payload_json TEXT NOT NULL);"
             " CREATE TABLE document_evidence_occurrences (id TEXT PRIMARY KEY, document_id TEXT);"
             " CREATE TABLE document_evidence_links (id TEXT PRIMARY KEY);";
    case 19:
      return "CREATE TABLE document_image_sets (document_id TEXT PRIMARY KEY);"
             " CREATE TABLE document_image_members (id TEXT PRIMARY KEY, document_id TEXT);"
             " CREATE TABLE document_image_imports (operation_id TEXT PRIMARY KEY, document_id TEXT);";
    case 20:
      return "CREATE TABLE document_image_extractions (extraction_key TEXT PRIMARY KEY);"
             " CREATE TABLE document_image_extraction_owners (member_id TEXT, extraction_key TEXT);";
    case 21:
      return "CREATE TABLE document_image_members_next (id TEXT PRIMARY KEY, document_id TEXT, position INTEGER);"
             " INSERT INTO document_image_members_next SELECT id, document_id, 0 FROM document_image_members;"
             " DROP TABLE document_image_members;"
             " ALTER TABLE document_image_members_next RENAME TO document_image_members;"
             " CREATE TABLE document_image_projection_writes (document_id TEXT PRIMARY KEY);";
    default:
      return "CREATE TABLE synthetic_step_" + std::to_string(version) + " (value INTEGER);";
  }
}

// The synthetic public table. Entries keep the built-in versions, names and rebuild flags; a test
// may replace one entry's SQL (its checksum follows).
class SyntheticPublicTable {
 public:
  SyntheticPublicTable() {
    for (std::int64_t version = 1; version <= 30; ++version) sql_.push_back(synthetic_public_sql(version));
    rebuild();
  }

  void replace_sql(std::int64_t version, std::string sql) {
    sql_[static_cast<std::size_t>(version - 1)] = std::move(sql);
    rebuild();
  }

  // The first `count` entries.
  [[nodiscard]] PublicMigrationTable first(std::size_t count) const { return PublicMigrationTable(entries_).first(count); }
  [[nodiscard]] PublicMigrationTable all() const { return entries_; }

 private:
  void rebuild() {
    checksums_.clear();
    entries_.clear();
    for (const std::string& sql : sql_) checksums_.push_back(sha256_hex(sql));
    for (std::size_t i = 0; i < sql_.size(); ++i) {
      entries_.push_back(PublicMigration{PUBLIC_MIGRATIONS[i].version, PUBLIC_MIGRATIONS[i].name, checksums_[i],
                                         sql_[i], PUBLIC_MIGRATIONS[i].table_rebuild});
    }
  }

  std::vector<std::string> sql_;
  std::vector<std::string> checksums_;
  std::vector<PublicMigration> entries_;
};

// Release migrations 2 to 26 that each create one small table; a test may break one.
class TestReleaseCatalogue {
 public:
  TestReleaseCatalogue() {
    for (std::int64_t version = 2; version <= 26; ++version) {
      sql_.push_back("CREATE TABLE release_step_" + std::to_string(version) + " (value INTEGER);");
    }
    rebuild();
  }

  void replace_sql(std::int64_t version, std::string sql) {
    sql_[static_cast<std::size_t>(version - 2)] = std::move(sql);
    rebuild();
  }

  [[nodiscard]] const ReleaseCatalogue& catalogue() const { return catalogue_; }

 private:
  void rebuild() {
    checksums_.clear();
    migrations_.clear();
    for (const std::string& sql : sql_) checksums_.push_back(sha256_hex(sql));
    for (std::size_t i = 0; i < sql_.size(); ++i) {
      const ReleaseMigration& built_in = RELEASE_MIGRATIONS[i];
      migrations_.push_back(ReleaseMigration{built_in.version, built_in.name, built_in.label, sql_[i], checksums_[i]});
    }
    catalogue_ = ReleaseCatalogue{RELEASE_BASELINE_SQL, RELEASE_BASELINE_CHECKSUM, migrations_};
  }

  std::vector<std::string> sql_;
  std::vector<std::string> checksums_;
  std::vector<ReleaseMigration> migrations_;
  ReleaseCatalogue catalogue_;
};

// Records every check it runs as "<slot>@<version>" and passes, unless told to refuse in a slot.
class RecordingChecks {
 public:
  RecordingChecks() {
    for (const OpenCheckSlot slot : open_check_order) {
      registry_.fill(slot, [this, slot](sqlite::Connection&, std::int64_t version) -> OpenCheckOutcome {
        calls_.push_back(name(slot) + "@" + std::to_string(version));
        if (refusing_ == slot) return std::unexpected("refused by " + name(slot));
        return {};
      });
    }
  }

  static std::string name(OpenCheckSlot slot) {
    switch (slot) {
      case OpenCheckSlot::questions: return "questions";
      case OpenCheckSlot::knowledge: return "knowledge";
      case OpenCheckSlot::canonical_evidence: return "evidence";
      case OpenCheckSlot::image_set_ownership: return "ownership";
      case OpenCheckSlot::image_extraction_cache: return "cache";
      case OpenCheckSlot::image_processing_integrity: return "processing";
    }
    return "?";
  }

  void refuse_in(OpenCheckSlot slot) { refusing_ = slot; }
  [[nodiscard]] const OpenCheckRegistry& registry() const { return registry_; }
  [[nodiscard]] const std::vector<std::string>& calls() const { return calls_; }
  void reset() { calls_.clear(); }

 private:
  OpenCheckRegistry registry_;
  std::vector<std::string> calls_;
  std::optional<OpenCheckSlot> refusing_;
};

// An evidence writer that records the blocks and attribute objects it is given.
class RecordingEvidenceWriter final : public document_canonical::DocumentEvidenceWriter {
 public:
  struct Call {
    std::string document_id;
    std::vector<document_canonical::CanonicalBlock> blocks;
    document_canonical::BlockAttributeObjects attributes;
  };

  Result<void> write_document_evidence(sqlite::Connection&, std::string_view document_id,
                                       std::span<const document_canonical::CanonicalBlock> blocks,
                                       const document_canonical::BlockAttributeObjects& attributes) const override {
    calls.push_back(Call{std::string(document_id), {blocks.begin(), blocks.end()}, attributes});
    return {};
  }

  mutable std::vector<Call> calls;
};

// A LibrarySchema over the synthetic public table and a release catalogue.
inline LibrarySchema synthetic_schema(PublicMigrationTable table, const OpenCheckRegistry& checks,
                                      const ReleaseCatalogue& release = built_in_release_catalogue(),
                                      const document_canonical::DocumentEvidenceWriter& writer =
                                          document_canonical::refusing_document_evidence_writer()) {
  return LibrarySchema{table, &release, &checks, &writer, &stage_release_conversion};
}

// Applies the first `version` synthetic entries to the file at `path` (foreign keys enforced, as
// on the library connection).
inline void build_public_library(const std::filesystem::path& path, const SyntheticPublicTable& table,
                                 std::size_t version) {
  const OpenCheckRegistry checks;
  auto connection = open_file(path);
  // Entry 1 creates the ledger that the runner reads, so it goes in on its own first.
  const LibrarySchema schema = synthetic_schema(table.first(version), checks);
  auto baseline = apply_public_migration(connection, table.all()[0], schema);
  ASSERT_TRUE(baseline.has_value()) << baseline.error();
  auto applied = run_public_migrations(connection, schema);
  ASSERT_TRUE(applied.has_value()) << applied.error();
}

// Stands in for the release conversion: relabels the library in one transaction, then brings it
// through the release migrations.
// Gives `connection` every table, index and trigger of the release baseline that it lacks, the
// way a real conversion leaves a legacy library with the baseline's objects, so that the release
// migrations find the tables they alter. Indexes and triggers come only with a table added here:
// a table the library already has keeps its own.
inline std::expected<void, std::string> add_missing_baseline_objects(sqlite::Connection& connection) {
  auto reference = sqlite::open_in_memory_connection();
  if (!reference) return std::unexpected(reference.error().display_text());
  if (auto created = reference->exec_batch(RELEASE_BASELINE_SQL); !created) {
    return std::unexpected(created.error().display_text());
  }
  auto objects = reference->prepare(
      "SELECT name, sql, type, tbl_name FROM sqlite_schema WHERE sql IS NOT NULL AND type IN ('table', 'index', 'trigger') "
      "ORDER BY CASE type WHEN 'table' THEN 0 WHEN 'index' THEN 1 ELSE 2 END, rowid");
  if (!objects) return std::unexpected(objects.error().display_text());
  std::vector<std::string> added_tables;
  while (true) {
    auto row = objects->step();
    if (!row) return std::unexpected(row.error().display_text());
    if (!*row) break;
    const std::string name = *objects->read_text(0);
    const bool is_table = *objects->read_text(2) == "table";
    const std::string table = *objects->read_text(3);
    if (!is_table && std::find(added_tables.begin(), added_tables.end(), table) == added_tables.end()) continue;
    auto exists = connection.prepare("SELECT COUNT(*) FROM sqlite_schema WHERE name = ?1");
    if (!exists) return std::unexpected(exists.error().display_text());
    (void)exists->bind_all(name);
    (void)exists->step();
    if (*exists->read_int64(0) != 0) continue;
    if (auto made = connection.exec_batch(*objects->read_text(1)); !made) {
      return std::unexpected(made.error().display_text());
    }
    if (is_table) added_tables.push_back(name);
  }
  return {};
}

inline std::expected<void, std::string> fake_release_conversion(sqlite::Connection& connection,
                                                                const LibrarySchema& schema) {
  if (auto begun = connection.exec_batch("BEGIN IMMEDIATE"); !begun) return std::unexpected(begun.error().display_text());
  if (auto added = add_missing_baseline_objects(connection); !added) {
    (void)connection.exec_batch("ROLLBACK");
    return added;
  }
  if (auto relabelled = set_release_lineage(connection, schema); !relabelled) {
    (void)connection.exec_batch("ROLLBACK");
    return relabelled;
  }
  if (auto committed = connection.exec_batch("COMMIT"); !committed) return std::unexpected(committed.error().display_text());
  auto migrated = migrate_release_database(connection, schema);
  if (!migrated) return std::unexpected(std::move(migrated.error()));
  return {};
}

}  // namespace tamrel::database::testing
