// Two small database-side helpers: the failure texts of the migration-ledger verification for
// a ledger row and for the image source contracts that cannot be read, and the lookup of one
// image-set chunk's stable key and evidence digest. Any thread, on a connection it holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "database/sqlite/connection.h"
#include "database/sqlite/sqlite_error.h"
#include "database/sqlite/statement.h"

namespace tamrel::cards {

std::string migration_ledger_row_message(const sqlite::SqliteError& error);
std::string image_source_contracts_message(const sqlite::SqliteError& error);

struct ImageChunkKey {
  std::string stable_key;
  std::string evidence_sha256;
  friend bool operator==(const ImageChunkKey&, const ImageChunkKey&) = default;
};

// The key of one chunk; nullopt when the chunk has no row (a chunk without a stored key, not a
// failure); the SQLite error otherwise.
sqlite::SqliteResult<std::optional<ImageChunkKey>> read_image_chunk_key(sqlite::Connection& connection,
                                                                        std::string_view document_id,
                                                                        std::int64_t chunk_index);

}  // namespace tamrel::cards
