#include "database/evidence_backfill.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/json/json.h"
#include "database/sqlite_error_mapping.h"
#include "document_canonical/block_role.h"
#include "document_canonical/content_hashes.h"
#include "logging/error_mapping.h"

namespace tamrel::database {
namespace {

using document_canonical::BlockAttributeObjects;
using document_canonical::CanonicalBlock;
using document_canonical::invalid_canonical_evidence;

constexpr std::string_view kBlockStatement =
    "SELECT block_index, block_ordinal, source_unit_number, role, text, parent_heading, heading_path_json, "
    "geometry_json, confidence, asset_ids_json, attributes_json FROM document_source_blocks "
    "WHERE document_id = ?1 ORDER BY block_index";

CommandError sqlite_failure(const sqlite::SqliteError& error) {
  return map_sqlite_error("database_operation_failed", "public migration 18 evidence backfill", error);
}

Result<std::vector<std::string>> read_document_ids(sqlite::Connection& connection) {
  auto statement = connection.prepare("SELECT DISTINCT document_id FROM document_source_blocks ORDER BY document_id");
  if (!statement) return std::unexpected(sqlite_failure(statement.error()));
  std::vector<std::string> ids;
  for (;;) {
    auto has_row = statement->step();
    if (!has_row) return std::unexpected(sqlite_failure(has_row.error()));
    if (!*has_row) return ids;
    auto id = statement->read_text(0);
    if (!id) return std::unexpected(sqlite_failure(id.error()));
    ids.push_back(std::move(*id));
  }
}

template <class T>
Result<T> sqlite_value(sqlite::SqliteResult<T> value) {
  if (!value) return std::unexpected(sqlite_failure(value.error()));
  return std::move(*value);
}

template <class T>
Result<T> json_value(std::string_view text) {
  auto decoded = json::decode_text<T>(text);
  if (!decoded) return std::unexpected(json_error_to_app_error(decoded.error()));
  return std::move(*decoded);
}

// One row of document_source_blocks, read in the order the backfill names: the texts first, the
// attribute object (bounded, then required to be an object), the numbers, the role, the rest.
Result<void> read_block(const sqlite::Statement& row, std::vector<CanonicalBlock>& blocks,
                        BlockAttributeObjects& attributes) {
  auto role_text = sqlite_value(row.read_text(3));
  if (!role_text) return std::unexpected(std::move(role_text.error()));
  auto heading_path_json = sqlite_value(row.read_text(6));
  if (!heading_path_json) return std::unexpected(std::move(heading_path_json.error()));
  auto geometry_json = sqlite_value(row.read_optional_text(7));
  if (!geometry_json) return std::unexpected(std::move(geometry_json.error()));
  auto asset_ids_json = sqlite_value(row.read_text(9));
  if (!asset_ids_json) return std::unexpected(std::move(asset_ids_json.error()));
  auto attributes_json = sqlite_value(row.read_text(10));
  if (!attributes_json) return std::unexpected(std::move(attributes_json.error()));
  if (attributes_json->size() > kBackfillAttributeBytesLimit) return std::unexpected(invalid_canonical_evidence());

  auto block_index = sqlite_value(row.read_int64(0));
  if (!block_index) return std::unexpected(std::move(block_index.error()));
  auto attribute_value = json::parse(*attributes_json);
  if (!attribute_value || !attribute_value->is_object()) return std::unexpected(invalid_canonical_evidence());
  if (*block_index < 0) return std::unexpected(invalid_canonical_evidence());
  attributes[static_cast<std::uint64_t>(*block_index)] = std::move(attribute_value->as_object());

  CanonicalBlock block;
  block.block_index = static_cast<std::uint64_t>(*block_index);
  auto block_ordinal = sqlite_value(row.read_int64(1));
  if (!block_ordinal) return std::unexpected(std::move(block_ordinal.error()));
  block.block_ordinal = *block_ordinal;
  auto source_unit_number = sqlite_value(row.read_int64(2));
  if (!source_unit_number) return std::unexpected(std::move(source_unit_number.error()));
  block.source_unit_number = *source_unit_number;
  auto role = document_canonical::map_semantic_block_role(*role_text);
  if (!role) return std::unexpected(std::move(role.error()));
  block.role = *role;
  auto text = sqlite_value(row.read_text(4));
  if (!text) return std::unexpected(std::move(text.error()));
  block.text = std::move(*text);
  auto parent_heading = sqlite_value(row.read_optional_text(5));
  if (!parent_heading) return std::unexpected(std::move(parent_heading.error()));
  block.parent_heading = std::move(*parent_heading);
  auto heading_path = json_value<std::vector<std::string>>(*heading_path_json);
  if (!heading_path) return std::unexpected(std::move(heading_path.error()));
  block.heading_path = std::move(*heading_path);
  if (*geometry_json) {
    auto geometry = json_value<document_canonical::BlockGeometry>(**geometry_json);
    if (!geometry) return std::unexpected(std::move(geometry.error()));
    block.geometry = *geometry;
  }
  auto asset_ids = json_value<std::vector<std::string>>(*asset_ids_json);
  if (!asset_ids) return std::unexpected(std::move(asset_ids.error()));
  block.asset_ids = std::move(*asset_ids);
  auto confidence = sqlite_value(row.read_optional_double(8));
  if (!confidence) return std::unexpected(std::move(confidence.error()));
  block.confidence = *confidence;
  block.content_sha256 = document_canonical::canonical_block_content_hash(
      block.source_unit_number, block.block_ordinal, block.role, block.text, block.heading_path, block.asset_ids);
  blocks.push_back(std::move(block));
  if (blocks.size() > kBackfillBlocksPerDocumentLimit) return std::unexpected(invalid_canonical_evidence());
  return {};
}

Result<void> backfill_one_document(sqlite::Connection& connection, const std::string& document_id,
                                   const document_canonical::DocumentEvidenceWriter& writer) {
  std::vector<CanonicalBlock> blocks;
  BlockAttributeObjects attributes;
  {
    auto statement = connection.prepare(kBlockStatement);
    if (!statement) return std::unexpected(sqlite_failure(statement.error()));
    if (auto bound = statement->bind_all(document_id); !bound) return std::unexpected(sqlite_failure(bound.error()));
    for (;;) {
      auto has_row = statement->step();
      if (!has_row) return std::unexpected(sqlite_failure(has_row.error()));
      if (!*has_row) break;
      if (auto read = read_block(*statement, blocks, attributes); !read) return read;
    }
  }
  return writer.write_document_evidence(connection, document_id, blocks, attributes);
}

}  // namespace

Result<void> backfill_document_evidence(sqlite::Connection& connection,
                                        const document_canonical::DocumentEvidenceWriter& writer) {
  auto document_ids = read_document_ids(connection);
  if (!document_ids) return std::unexpected(std::move(document_ids.error()));
  for (const std::string& document_id : *document_ids) {
    if (auto written = backfill_one_document(connection, document_id, writer); !written) return written;
  }
  return {};
}

}  // namespace tamrel::database
