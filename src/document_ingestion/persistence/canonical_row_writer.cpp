#include "document_ingestion/persistence/canonical_row_writer.h"

#include <unordered_map>
#include <vector>

#include "base/json/json.h"
#include "document_canonical/canonical_validation.h"
#include "document_canonical/source_locator.h"
#include "document_canonical_store/evidence_store.h"
#include "document_ingestion/persistence/sql_rows.h"

namespace tamrel::document_ingestion {
namespace {

using document_canonical::CanonicalDocument;

std::string keyed_context(std::string_view document_id, std::string_view key, std::string_view value) {
  std::string context = document_context(document_id);
  context.append(" ").append(key).append("=").append(value);
  return context;
}

Result<void> write_files(sqlite::Connection& connection, std::string_view document_id, const CanonicalDocument& record,
                         std::int64_t now) {
  constexpr std::string_view event = "canonical_source_file_insert_failed";
  auto statement = prepare_row(connection,
                               "INSERT INTO document_source_files (document_id, file_ordinal, original_filename, "
                               "media_type, relative_path, byte_size, sha256, created_at, updated_at) "
                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                               event, document_context(document_id));
  if (!statement) return std::unexpected(statement.error());
  for (const auto& file : record.source_files) {
    auto done = execute_row(*statement, event, keyed_context(document_id, "file", std::to_string(file.file_ordinal)),
                            document_id, clamp_to_int64(file.file_ordinal), file.original_filename, file.media_type,
                            file.relative_path, file.byte_size, file.sha256, now, now);
    if (!done) return std::unexpected(done.error());
  }
  return {};
}

Result<void> write_units(sqlite::Connection& connection, std::string_view document_id, const CanonicalDocument& record,
                         std::int64_t now) {
  // The asset identities on each unit number, in the record's asset order.
  std::unordered_map<std::int64_t, std::vector<std::string>> unit_assets;
  for (const auto& asset : record.assets) {
    if (asset.source_unit_number) unit_assets[*asset.source_unit_number].push_back(asset.asset_id);
  }
  constexpr std::string_view event = "canonical_source_unit_insert_failed";
  auto statement = prepare_row(connection,
                               "INSERT INTO document_source_units (document_id, unit_number, unit_kind, label, title, "
                               "plain_text, text_sha256, source_file_ordinal, locator_json, extraction_confidence, "
                               "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, NULL, ?10, ?11)",
                               event, document_context(document_id));
  if (!statement) return std::unexpected(statement.error());
  std::string locator_json;
  for (const auto& unit : record.units) {
    const std::int64_t number = clamp_to_int64(unit.unit_number);
    std::vector<std::string> assets;
    if (auto found = unit_assets.find(number); found != unit_assets.end()) assets = found->second;
    auto locator = document_canonical::normalize_source_locator(unit.unit_kind, {number}, unit.title ? *unit.title : unit.label,
                                                                std::move(assets), std::nullopt);
    if (!locator) return std::unexpected(locator.error());
    locator_json.clear();
    document_canonical::write_source_locator_json(locator_json, *locator);
    auto done = execute_row(*statement, event, keyed_context(document_id, "unit", std::to_string(unit.unit_number)),
                            document_id, number, document_canonical::source_unit_kind_word(unit.unit_kind), unit.label,
                            unit.title, unit.plain_text, unit.text_sha256, clamp_to_int64(unit.source_file_ordinal),
                            locator_json, now, now);
    if (!done) return std::unexpected(done.error());
  }
  return {};
}

Result<void> write_blocks(sqlite::Connection& connection, std::string_view document_id, const CanonicalDocument& record,
                          std::int64_t now) {
  constexpr std::string_view event = "canonical_source_block_insert_failed";
  auto statement = prepare_row(connection,
                               "INSERT INTO document_source_blocks (document_id, block_index, block_ordinal, "
                               "source_unit_number, role, text, parent_heading, heading_path_json, geometry_json, "
                               "confidence, asset_ids_json, attributes_json, content_sha256, created_at) "
                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)",
                               event, document_context(document_id));
  if (!statement) return std::unexpected(statement.error());
  for (const auto& block : record.blocks) {
    std::optional<std::string> geometry;
    if (block.geometry) {
      geometry.emplace();
      document_canonical::write_block_geometry_json(*block.geometry, *geometry);
    }
    auto done = execute_row(*statement, event, keyed_context(document_id, "block", std::to_string(block.block_index)),
                            document_id, clamp_to_int64(block.block_index), block.block_ordinal,
                            block.source_unit_number, document_canonical::canonical_block_role_word(block.role),
                            block.text, block.parent_heading, json::encode(block.heading_path), geometry,
                            block.confidence, json::encode(block.asset_ids), json::encode(block.attributes),
                            block.content_sha256, now);
    if (!done) return std::unexpected(done.error());
  }
  return {};
}

Result<void> write_assets(sqlite::Connection& connection, std::string_view document_id, const CanonicalDocument& record,
                          std::int64_t now) {
  constexpr std::string_view event = "canonical_source_asset_insert_failed";
  auto statement = prepare_row(connection,
                               "INSERT INTO document_source_assets (document_id, asset_id, source_unit_number, "
                               "block_index, role, media_type, relative_path, byte_size, sha256, width, height, "
                               "alt_text, created_at, updated_at) "
                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)",
                               event, document_context(document_id));
  if (!statement) return std::unexpected(statement.error());
  for (const auto& asset : record.assets) {
    std::optional<std::int64_t> block_index;
    if (asset.block_index) block_index = clamp_to_int64(*asset.block_index);
    auto done = execute_row(*statement, event, keyed_context(document_id, "asset", asset.asset_id), document_id,
                            asset.asset_id, asset.source_unit_number, block_index,
                            document_canonical::canonical_asset_role_word(asset.role), asset.media_type,
                            asset.relative_path, asset.byte_size, asset.sha256, asset.width, asset.height,
                            asset.alt_text, now, now);
    if (!done) return std::unexpected(done.error());
  }
  return {};
}

Result<void> write_chunks(sqlite::Connection& connection, std::string_view document_id, const CanonicalDocument& record,
                          std::int64_t now) {
  constexpr std::string_view event = "canonical_semantic_source_insert_failed";
  auto statement = prepare_row(connection,
                               "INSERT INTO document_semantic_chunk_sources (document_id, chunk_index, text, full_text, "
                               "source_locator_json, visual_asset_ids_json, element_types_json, heading_context, "
                               "token_estimate, is_oversized, content_sha256, canonical_schema_version, created_at, "
                               "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, 1, ?12, ?13)",
                               event, document_context(document_id));
  if (!statement) return std::unexpected(statement.error());
  std::string locator_json;
  for (const auto& chunk : record.semantic_chunks) {
    locator_json.clear();
    document_canonical::write_source_locator_json(locator_json, chunk.source_locator);
    auto done = execute_row(*statement, event, keyed_context(document_id, "chunk", std::to_string(chunk.chunk_index)),
                            document_id, clamp_to_int64(chunk.chunk_index), chunk.text, chunk.full_text, locator_json,
                            json::encode(chunk.source_locator.asset_ids), json::encode(chunk.element_types),
                            chunk.heading_context, clamp_to_int64(chunk.token_estimate), chunk.is_oversized,
                            chunk.content_sha256, now, now);
    if (!done) return std::unexpected(done.error());
  }
  return {};
}

}  // namespace

Result<void> write_canonical_document_rows(sqlite::Connection& connection, std::string_view document_id,
                                           const CanonicalDocument& record, std::int64_t now) {
  if (auto valid = document_canonical::validate_canonical_document(record); !valid) return valid;
  for (auto* step : {&write_files, &write_units, &write_blocks, &write_assets, &write_chunks}) {
    if (auto written = step(connection, document_id, record, now); !written) return written;
  }
  return document_canonical_store::write_document_evidence(connection, document_id, record.blocks);
}

}  // namespace tamrel::document_ingestion
