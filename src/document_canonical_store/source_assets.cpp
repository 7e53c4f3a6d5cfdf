#include "document_canonical_store/source_assets.h"

#include "base/hash.h"
#include "database/sqlite_error_mapping.h"
#include "document_canonical/field_checks.h"
#include "logging/error_mapping.h"

namespace tamrel::document_canonical_store {
namespace {

CommandError asset_invalid() {
  return {"document_source_asset_invalid",
          "A canonical source asset failed its size or integrity check. Retry document processing to rebuild it."};
}

}  // namespace

Result<std::vector<UnitRenderAsset>> list_unit_render_assets(sqlite::Connection& connection,
                                                             std::string_view document_id) {
  auto statement = connection.prepare(
      "SELECT source_unit_number, asset_id, relative_path, width, height FROM document_source_assets "
      "WHERE document_id = ?1 AND role = 'unit_render' AND media_type = 'image/png' AND source_unit_number IS NOT NULL "
      "ORDER BY source_unit_number, asset_id");
  if (!statement) return std::unexpected(database::database_error(statement.error()));
  if (auto bound = statement->bind_all(document_id); !bound) {
    return std::unexpected(database::database_error(bound.error()));
  }
  std::vector<UnitRenderAsset> renders;
  for (;;) {
    auto has_row = statement->step();
    if (!has_row) return std::unexpected(database::database_error(has_row.error()));
    if (!*has_row) return renders;
    auto unit = statement->read_int64(0);
    auto asset_id = statement->read_text(1);
    auto path = statement->read_text(2);
    auto width = statement->read_optional_int64(3);
    auto height = statement->read_optional_int64(4);
    if (!unit) return std::unexpected(database::database_error(unit.error()));
    if (!asset_id) return std::unexpected(database::database_error(asset_id.error()));
    if (!path) return std::unexpected(database::database_error(path.error()));
    if (!width) return std::unexpected(database::database_error(width.error()));
    if (!height) return std::unexpected(database::database_error(height.error()));
    // The first row of a unit holds its smallest identifier.
    if (!renders.empty() && renders.back().source_unit_number == *unit) continue;
    renders.push_back(UnitRenderAsset{*unit, std::move(*asset_id), std::move(*path), *width, *height});
  }
}

Result<std::vector<std::uint8_t>> read_canonical_source_asset(const std::filesystem::path& library_directory,
                                                              const SourceAssetDescription& asset) {
  if (!asset.media_type.starts_with("image/")) {
    return std::unexpected(
        CommandError("document_source_asset_not_image", "A selected canonical source asset is not an image."));
  }
  if (!document_canonical::check_managed_relative_path(asset.relative_path)) return std::unexpected(asset_invalid());
  std::vector<std::uint8_t> bytes;
  FileDigestOptions options;
  options.size_limit = kSourceAssetByteLimit;
  options.sink = [&bytes](std::span<const std::uint8_t> piece) { bytes.insert(bytes.end(), piece.begin(), piece.end()); };
  auto digest = sha256_file_digest(library_directory / asset.relative_path, options);
  if (!digest) return std::unexpected(map_file_error(digest.error().error));
  if (digest->over_limit || digest->byte_count == 0 || asset.byte_size < 0 ||
      digest->byte_count != static_cast<std::uint64_t>(asset.byte_size) || digest->hex != asset.sha256) {
    return std::unexpected(asset_invalid());
  }
  return bytes;
}

Result<std::int64_t> count_non_render_source_assets(sqlite::Connection& connection) {
  auto count = sqlite::query_single_value(
      connection, "SELECT count(*) FROM document_source_assets WHERE role <> 'unit_render'", &sqlite::Statement::read_int64);
  if (!count) return std::unexpected(database::database_error(count.error()));
  return *count;
}

}  // namespace tamrel::document_canonical_store
