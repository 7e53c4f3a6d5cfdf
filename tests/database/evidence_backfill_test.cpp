#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "database/canonical_evidence_check.h"
#include "database/public_migrations.h"
#include "document_canonical_store/evidence_store.h"
#include "tests/database/schema_fixtures.h"
#include "tests/support/temporary_directory.h"

namespace tamrel::database {
namespace {

using testing::build_public_library;
using testing::ledger_versions;
using testing::open_file;
using testing::query_int;
using testing::query_text;
using testing::run_sql;
using testing::synthetic_schema;
using testing::SyntheticPublicTable;
using testing::versions_from;
using tamrel::testing::TemporaryDirectory;

// Entry 18 as the library creates it: the three evidence tables with their keys and triggers.
constexpr std::string_view kEvidenceTables = R"sql(
CREATE TABLE document_evidence_payloads (
  sha256 TEXT PRIMARY KEY CHECK (length(sha256) = 64),
  payload_json TEXT NOT NULL CHECK (json_valid(payload_json))) STRICT;
CREATE TABLE document_evidence_occurrences (
  id TEXT PRIMARY KEY CHECK (length(id) = 32),
  document_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  block_index INTEGER CHECK (block_index IS NULL OR block_index >= 0),
  source_file_sha256 TEXT NOT NULL CHECK (length(source_file_sha256) = 64),
  source_unit_number INTEGER NOT NULL CHECK (source_unit_number >= 1),
  payload_sha256 TEXT NOT NULL REFERENCES document_evidence_payloads(sha256),
  location_json TEXT NOT NULL CHECK (json_valid(location_json)),
  identity_state TEXT NOT NULL CHECK (identity_state IN ('exact', 'ambiguous')),
  UNIQUE (document_id, block_index)) STRICT;
CREATE TABLE document_evidence_links (
  occurrence_id TEXT NOT NULL REFERENCES document_evidence_occurrences(id) ON DELETE CASCADE,
  target_node INTEGER NOT NULL CHECK (target_node BETWEEN 0 AND 999999),
  kind TEXT NOT NULL,
  target_occurrence_id TEXT REFERENCES document_evidence_occurrences(id) ON DELETE SET NULL,
  PRIMARY KEY (occurrence_id, target_node, kind)) STRICT;
CREATE TRIGGER document_evidence_payload_release AFTER DELETE ON document_evidence_occurrences
WHEN NOT EXISTS (SELECT 1 FROM document_evidence_occurrences WHERE payload_sha256 = OLD.payload_sha256)
BEGIN DELETE FROM document_evidence_payloads WHERE sha256 = OLD.payload_sha256; END;
)sql";

// A public library at 17 with two documents whose first blocks are the same paragraph "A".
std::filesystem::path library_at_17(const TemporaryDirectory& scratch, const SyntheticPublicTable& table,
                                    std::string_view second_text) {
  const auto path = scratch / "library.sqlite3";
  build_public_library(path, table, 17);
  auto connection = open_file(path);
  run_sql(connection, "INSERT INTO documents (id, title) VALUES ('d1', 'Book'), ('d2', 'Atlas')");
  for (const char* document : {"d1", "d2"}) {
    run_sql(connection, fmt::format("INSERT INTO document_source_files VALUES ('{0}', 1, '{1}');"
                                    "INSERT INTO document_source_units VALUES ('{0}', 1, 1), ('{0}', 2, 1);",
                                    document, std::string(64, 'f')));
  }
  auto insert = connection.prepare(
      "INSERT INTO document_source_blocks (document_id, block_index, block_ordinal, source_unit_number, role, text) "
      "VALUES ('d1', 0, 0, 1, 'paragraph', 'A'), ('d1', 1, 0, 2, 'heading', ?1), ('d2', 0, 0, 1, 'paragraph', 'A')");
  EXPECT_TRUE(insert.has_value());
  EXPECT_TRUE(insert->bind_all(second_text).has_value());
  EXPECT_TRUE(insert->execute().has_value());
  return path;
}

TEST(EvidenceBackfill, MigrationThroughTheStoreSharesPayloadsAndPassesTheCheck) {
  SyntheticPublicTable table;
  table.replace_sql(18, std::string(kEvidenceTables));
  TemporaryDirectory scratch;
  const auto path = library_at_17(scratch, table, "Goals");
  OpenCheckRegistry checks;
  register_canonical_evidence_check(checks);
  auto connection = open_file(path);
  auto applied = run_public_migrations(
      connection, synthetic_schema(table.first(18), checks, built_in_release_catalogue(),
                                   document_canonical_store::canonical_evidence_writer()));
  ASSERT_EQ(applied, true) << testing::describe(applied);
  EXPECT_EQ(ledger_versions(connection), versions_from(1, 18));
  EXPECT_EQ(query_int(connection, "PRAGMA user_version"), 18);
  EXPECT_EQ(query_int(connection, "SELECT count(*) FROM document_evidence_payloads"), 2);
  EXPECT_EQ(query_text(connection, "SELECT group_concat(document_id || ':' || block_index || ':' || identity_state) "
                                   "FROM (SELECT * FROM document_evidence_occurrences ORDER BY document_id, block_index)"),
            "d1:0:exact,d1:1:exact,d2:0:exact");
  EXPECT_EQ(query_int(connection, "SELECT count(DISTINCT payload_sha256) FROM document_evidence_occurrences "
                                  "WHERE block_index = 0"),
            1);
  EXPECT_TRUE(document_canonical_store::read_canonical_evidence(connection));
}

TEST(EvidenceBackfill, InvalidBlockTextFailsEntry18AndLeavesNoEvidence) {
  SyntheticPublicTable table;
  table.replace_sql(18, std::string(kEvidenceTables));
  TemporaryDirectory scratch;
  const auto path = library_at_17(scratch, table, "Goals\rand more");
  OpenCheckRegistry checks;
  register_canonical_evidence_check(checks);
  auto connection = open_file(path);
  auto applied = run_public_migrations(
      connection, synthetic_schema(table.first(18), checks, built_in_release_catalogue(),
                                   document_canonical_store::canonical_evidence_writer()));
  EXPECT_EQ(applied, std::unexpected(std::string("Stored canonical evidence is unsupported, corrupt, or inconsistent.")));
  EXPECT_EQ(query_int(connection, "PRAGMA user_version"), 17);
  EXPECT_EQ(ledger_versions(connection), versions_from(1, 17));
  EXPECT_FALSE(testing::table_exists(connection, "document_evidence_payloads"));
}

}  // namespace
}  // namespace tamrel::database
