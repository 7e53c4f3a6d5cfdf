// The layout of a table of files embedded into the program at build time (the web front end,
// the window icons), as tamrel-embed-frontend generates it: Brotli-compressed file bytes in one
// read-only blob, one entry per file sorted by key, and the content-security hashes of the
// inline scripts of the HTML pages. Constant data; any thread may read it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tamrel {

struct EmbeddedAssetEntry {
  // "/" followed by the path relative to the embedded folder.
  std::string_view key;
  // Where the compressed bytes lie in the blob, and the size of the file before compression.
  std::uint64_t offset = 0;
  std::uint64_t stored_size = 0;
  std::uint64_t original_size = 0;
};

// Hashes that apply to one page beyond the global ones; each a policy source such as
// 'sha256-<Base64>'.
struct EmbeddedPageHashes {
  std::string_view page;
  std::span<const std::string_view> script_hashes;
  std::span<const std::string_view> style_hashes;
};

struct EmbeddedAssetTable {
  std::span<const std::uint8_t> stored_bytes;
  // Sorted by key, byte-wise, each key once.
  std::span<const EmbeddedAssetEntry> entries;
  // Applied to every HTML page: page-path order, then document order, each hash once.
  std::span<const std::string_view> global_script_hashes;
  std::span<const std::string_view> global_style_hashes;
  std::span<const EmbeddedPageHashes> pages;
};

// The build's embedded front end.
const EmbeddedAssetTable& embedded_frontend_table();
// The window icons, raw RGBA: "/window-icon-16x16.rgba" and "/window-icon-1254x1254.rgba".
const EmbeddedAssetTable& embedded_window_icon_table();

}  // namespace tamrel
