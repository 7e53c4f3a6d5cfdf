// AssetDto: a managed asset as commands answer it (the result of `import_media`, and a member of
// other domains' records): identifier, original file name, MIME type, size in bytes and creation
// time, written in that order, every member always. Also read back where another record carries
// an asset. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/codec.h"

namespace tamrel {

struct AssetDto {
  std::string id;
  std::string original_filename;
  std::string mime_type;
  std::int64_t byte_size = 0;
  std::int64_t created_at = 0;
  friend bool operator==(const AssetDto&, const AssetDto&) = default;
};
constexpr auto describe_json(json::For<AssetDto>) {
  return json::record<AssetDto>("AssetDto", json::required("id", &AssetDto::id),
                                json::required("originalFilename", &AssetDto::original_filename),
                                json::required("mimeType", &AssetDto::mime_type),
                                json::required("byteSize", &AssetDto::byte_size),
                                json::required("createdAt", &AssetDto::created_at));
}

// The result of `import_media`: the asset, or null when the operation returned none.
inline std::string encode_import_media_result(const std::optional<AssetDto>& asset) { return json::encode(asset); }

}  // namespace tamrel
