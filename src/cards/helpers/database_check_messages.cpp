#include "cards/helpers/database_check_messages.h"

namespace tamrel::cards {

std::string migration_ledger_row_message(const sqlite::SqliteError& error) {
  return "Could not read a migration ledger row: " + error.display_text();
}

std::string image_source_contracts_message(const sqlite::SqliteError& error) {
  return "Could not inspect image source contracts: " + error.display_text();
}

sqlite::SqliteResult<std::optional<ImageChunkKey>> read_image_chunk_key(sqlite::Connection& connection,
                                                                        std::string_view document_id,
                                                                        std::int64_t chunk_index) {
  auto statement = connection.prepare(
      "SELECT stable_key, evidence_sha256 FROM document_image_chunk_keys WHERE document_id = ?1 AND chunk_index = ?2");
  if (!statement) return std::unexpected(statement.error());
  if (auto bound = statement->bind_all(document_id, chunk_index); !bound) return std::unexpected(bound.error());
  auto row = statement->step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::optional<ImageChunkKey>();
  auto stable_key = statement->read_text(0);
  if (!stable_key) return std::unexpected(stable_key.error());
  auto evidence = statement->read_text(1);
  if (!evidence) return std::unexpected(evidence.error());
  return std::optional<ImageChunkKey>(ImageChunkKey{std::move(*stable_key), std::move(*evidence)});
}

}  // namespace tamrel::cards
