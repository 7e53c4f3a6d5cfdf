// Reads around a document's stored source assets: the page renders of a document (one per unit,
// in unit order), the bytes of one asset file checked against its recorded size and digest, and
// the library-wide count of assets that are not page renders. The queries run on the caller's
// connection (inside its wrapper); the file read touches only the file the row names, after
// its stored path was checked again as a managed relative path. Any thread, on a connection it
// holds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "database/sqlite/connection.h"

namespace tamrel::document_canonical_store {

// The largest asset file that is read: 32 MiB.
inline constexpr std::uint64_t kSourceAssetByteLimit = 33'554'432;

struct UnitRenderAsset {
  std::int64_t source_unit_number = 0;
  std::string asset_id;
  std::string relative_path;
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  friend bool operator==(const UnitRenderAsset&, const UnitRenderAsset&) = default;
};

struct SourceAssetDescription {
  std::string media_type;
  std::string relative_path;
  std::int64_t byte_size = 0;
  std::string sha256;
};

// PNG unit renders with a unit number, the smallest asset identifier of each unit, unit order.
Result<std::vector<UnitRenderAsset>> list_unit_render_assets(sqlite::Connection& connection,
                                                             std::string_view document_id);

// The file's bytes. A media type not beginning with "image/" answers
// "document_source_asset_not_image" before anything is read; an unsafe stored path, a file
// outside 1..32 MiB, of another size than recorded or with another digest answers
// "document_source_asset_invalid"; file failures go through map_file_error. At most one byte
// past the limit is read.
Result<std::vector<std::uint8_t>> read_canonical_source_asset(const std::filesystem::path& library_directory,
                                                              const SourceAssetDescription& asset);

Result<std::int64_t> count_non_render_source_assets(sqlite::Connection& connection);

}  // namespace tamrel::document_canonical_store
