#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "data_repairs/data_repairs.h"
#include "data_repairs/row_reading.h"
#include "document_canonical/content_hashes.h"
#include "document_canonical/source_locator.h"

namespace tamrel::data_repairs {
namespace {

struct ChunkRow {
  std::string document_id;
  std::int64_t chunk_index = 0;
  std::string source_locator_json;
  std::string full_text;
  std::string element_types_json;
  std::optional<std::string> heading_context;
  std::string content_sha256;
};

struct BlockRow {
  std::string document_id;
  std::int64_t block_index = 0;
  std::int64_t source_unit_number = 0;
  std::int64_t block_ordinal = 0;
  std::string role;
  std::string text;
  std::string heading_path_json;
  std::string asset_ids_json;
  std::string content_sha256;
};

// Reads column `column` into `out`, keeping the first failure in `failure`.
template <class T>
void read_into(const sqlite::Statement& statement, int column, sqlite::SqliteResult<T> (sqlite::Statement::*read)(int) const,
               T& out, std::optional<sqlite::SqliteError>& failure) {
  if (failure) return;
  auto value = (statement.*read)(column);
  if (value) {
    out = std::move(*value);
  } else {
    failure = std::move(value.error());
  }
}

template <class Row>
sqlite::SqliteResult<Row> finish_row(Row row, std::optional<sqlite::SqliteError> failure) {
  if (failure) return std::unexpected(std::move(*failure));
  return row;
}

sqlite::SqliteResult<ChunkRow> read_chunk_row(const sqlite::Statement& statement) {
  using S = sqlite::Statement;
  ChunkRow row;
  std::optional<sqlite::SqliteError> failure;
  read_into(statement, 0, &S::read_text, row.document_id, failure);
  read_into(statement, 1, &S::read_int64, row.chunk_index, failure);
  read_into(statement, 2, &S::read_text, row.source_locator_json, failure);
  read_into(statement, 3, &S::read_text, row.full_text, failure);
  read_into(statement, 4, &S::read_text, row.element_types_json, failure);
  read_into(statement, 5, &S::read_optional_text, row.heading_context, failure);
  read_into(statement, 6, &S::read_text, row.content_sha256, failure);
  return finish_row(std::move(row), std::move(failure));
}

sqlite::SqliteResult<BlockRow> read_block_row(const sqlite::Statement& statement) {
  using S = sqlite::Statement;
  BlockRow row;
  std::optional<sqlite::SqliteError> failure;
  read_into(statement, 0, &S::read_text, row.document_id, failure);
  read_into(statement, 1, &S::read_int64, row.block_index, failure);
  read_into(statement, 2, &S::read_int64, row.source_unit_number, failure);
  read_into(statement, 3, &S::read_int64, row.block_ordinal, failure);
  read_into(statement, 4, &S::read_text, row.role, failure);
  read_into(statement, 5, &S::read_text, row.text, failure);
  read_into(statement, 6, &S::read_text, row.heading_path_json, failure);
  read_into(statement, 7, &S::read_text, row.asset_ids_json, failure);
  read_into(statement, 8, &S::read_text, row.content_sha256, failure);
  return finish_row(std::move(row), std::move(failure));
}

struct HashRepairTexts {
  std::string_view failure;  // document, chunk or block index, SQLite's text
  std::string_view lost;     // document, chunk or block index
};

// Sets `new_hash` in the row that still holds `old_hash`; an update that does not change exactly
// that one row means another writer moved it. Answers the repair's sentence on failure.
std::expected<void, std::string> store_repaired_hash(sqlite::Statement& update, const HashRepairTexts& texts,
                                                     const std::string& new_hash, const std::string& document_id,
                                                     std::int64_t index, const std::string& old_hash) {
  auto changed = [&]() -> sqlite::SqliteResult<std::int64_t> {
    if (auto bound = update.bind_all(new_hash, document_id, index, old_hash); !bound) {
      return std::unexpected(std::move(bound.error()));
    }
    return update.execute();
  }();
  if (!changed) {
    return std::unexpected(fmt::format(fmt::runtime(texts.failure), document_id, index, changed.error().display_text()));
  }
  if (*changed != 1) return std::unexpected(fmt::format(fmt::runtime(texts.lost), document_id, index));
  return {};
}

constexpr HashRepairTexts kChunkTexts{"Could not repair canonical semantic hash for document {} chunk {}: {}",
                                      "Canonical semantic hash repair lost ownership of document {} chunk {}."};
constexpr HashRepairTexts kBlockTexts{"Could not repair canonical block hash for document {} block {}: {}",
                                      "Canonical block hash repair lost ownership of document {} block {}."};

}  // namespace

RepairCount repair_canonical_semantic_chunk_hashes(sqlite::Connection& connection) {
  auto rows = detail::read_all_rows(
      connection,
      "SELECT document_id, chunk_index, source_locator_json, full_text, element_types_json, heading_context, "
      "content_sha256 FROM document_semantic_chunk_sources ORDER BY document_id, chunk_index",
      {"Could not prepare canonical semantic hash repair: {}", "Could not read canonical semantic hash rows: {}",
       "Could not decode canonical semantic hash rows: {}"},
      read_chunk_row);
  if (!rows) return std::unexpected(std::move(rows.error()));
  auto update = connection.prepare(
      "UPDATE document_semantic_chunk_sources SET content_sha256 = ?1 "
      "WHERE document_id = ?2 AND chunk_index = ?3 AND content_sha256 = ?4");
  if (!update) {
    return std::unexpected(fmt::format("Could not prepare canonical semantic hash repair: {}", update.error().display_text()));
  }
  std::int64_t count = 0;
  for (const ChunkRow& row : *rows) {
    auto locator = document_canonical::read_source_locator_json(row.source_locator_json);
    if (!locator) {
      return std::unexpected(fmt::format("Could not decode canonical source locator for document {} chunk {}: {}",
                                         row.document_id, row.chunk_index, locator.error().message()));
    }
    auto element_types = json::decode_text<std::vector<std::string>>(row.element_types_json);
    if (!element_types) {
      return std::unexpected(fmt::format("Could not decode canonical element types for document {} chunk {}: {}",
                                         row.document_id, row.chunk_index, element_types.error().message()));
    }
    std::optional<std::string_view> heading;
    if (row.heading_context) heading = *row.heading_context;
    const std::string hash = document_canonical::canonical_unit_fingerprint(*locator, row.full_text, *element_types, heading);
    if (hash == row.content_sha256) continue;
    if (auto stored = store_repaired_hash(*update, kChunkTexts, hash, row.document_id, row.chunk_index,
                                          row.content_sha256);
        !stored) {
      return std::unexpected(std::move(stored.error()));
    }
    count = saturating_increment(count);
  }
  return count;
}

RepairCount repair_canonical_block_hashes(sqlite::Connection& connection) {
  auto rows = detail::read_all_rows(
      connection,
      "SELECT document_id, block_index, source_unit_number, block_ordinal, role, text, heading_path_json, "
      "asset_ids_json, content_sha256 FROM document_source_blocks ORDER BY document_id, block_index",
      {"Could not prepare canonical block hash repair: {}", "Could not read canonical block hash rows: {}",
       "Could not decode canonical block hash rows: {}"},
      read_block_row);
  if (!rows) return std::unexpected(std::move(rows.error()));
  auto update = connection.prepare(
      "UPDATE document_source_blocks SET content_sha256 = ?1 "
      "WHERE document_id = ?2 AND block_index = ?3 AND content_sha256 = ?4");
  if (!update) {
    return std::unexpected(fmt::format("Could not prepare canonical block hash repair: {}", update.error().display_text()));
  }
  std::int64_t count = 0;
  for (const BlockRow& row : *rows) {
    auto heading_path = json::decode_text<std::vector<std::string>>(row.heading_path_json);
    if (!heading_path) {
      return std::unexpected(fmt::format("Could not decode canonical heading path for document {} block {}: {}",
                                         row.document_id, row.block_index, heading_path.error().message()));
    }
    auto asset_ids = json::decode_text<std::vector<std::string>>(row.asset_ids_json);
    if (!asset_ids) {
      return std::unexpected(fmt::format("Could not decode canonical asset identities for document {} block {}: {}",
                                         row.document_id, row.block_index, asset_ids.error().message()));
    }
    const std::string hash = document_canonical::canonical_block_content_hash(
        row.source_unit_number, row.block_ordinal, row.role, row.text, *heading_path, *asset_ids);
    if (hash == row.content_sha256) continue;
    if (auto stored = store_repaired_hash(*update, kBlockTexts, hash, row.document_id, row.block_index,
                                          row.content_sha256);
        !stored) {
      return std::unexpected(std::move(stored.error()));
    }
    count = saturating_increment(count);
  }
  return count;
}

}  // namespace tamrel::data_repairs
