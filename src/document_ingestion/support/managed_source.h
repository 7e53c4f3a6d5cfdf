// The managed source an adapter is about to read, measured and fingerprinted in one streamed
// pass, and the asset rows that persistence stored for a document: all of them in unit order
// (a missing unit number counts as 0) and the page renders in page order. The list reads run
// inside the database wrapper; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "database/database.h"

namespace tamrel::document_ingestion {

struct ManagedSourceHash {
  std::int64_t byte_size = 0;
  std::string sha256;
  friend bool operator==(const ManagedSourceHash&, const ManagedSourceHash&) = default;
};

struct DocumentSourceAsset {
  std::string asset_id;
  std::string media_type;
  std::string relative_path;
  std::int64_t byte_size = 0;
  std::string sha256;
  friend bool operator==(const DocumentSourceAsset&, const DocumentSourceAsset&) = default;
};

// The file's length (metadata following links) and the SHA-256 of its bytes, read in 128 KiB
// pieces into one buffer. An empty file answers "document_source_empty"; file failures go
// through map_file_error.
Result<ManagedSourceHash> hash_managed_source(const std::filesystem::path& path);

Result<std::vector<DocumentSourceAsset>> list_document_source_assets(const database::Database& database,
                                                                     std::string_view document_id);

// The relative paths of the document's "unit_render" assets that carry a unit number, by unit.
Result<std::vector<std::string>> list_document_unit_renders(const database::Database& database,
                                                            std::string_view document_id);

}  // namespace tamrel::document_ingestion
