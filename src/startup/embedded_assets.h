// Lookup in an embedded asset table: a file's decompressed bytes by its exact key, and the
// content-security hashes that apply to a page. A file whose stored bytes do not decompress to
// exactly its recorded size (a decoder error, input left over, another size) is absent, never
// answered in part. Lookups only read constant data and may run on any thread at once.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "startup/embedded_asset_table.h"

namespace tamrel {

// The largest file a lookup decompresses; a table entry above it is treated as broken.
inline constexpr std::uint64_t kLargestEmbeddedFile = std::uint64_t{1} << 30;

// Decompresses one stored file into a buffer of exactly `original_size` bytes. The decoder
// never writes past that size; nullopt for anything but a complete, exact decode.
std::optional<std::string> decode_stored_asset(std::span<const std::uint8_t> stored, std::uint64_t original_size);

struct ContentSecurityHash {
  enum class Kind : std::uint8_t { Script, Style };
  Kind kind = Kind::Script;
  std::string_view source;
  friend bool operator==(const ContentSecurityHash&, const ContentSecurityHash&) = default;
};

class EmbeddedAssets {
 public:
  explicit EmbeddedAssets(const EmbeddedAssetTable& table) : table_(table) {}

  // The file's bytes for an exact, case-sensitive whole-key match ("/index.html").
  [[nodiscard]] std::optional<std::string> lookup(std::string_view key) const;
  [[nodiscard]] bool contains(std::string_view key) const { return find(key) != nullptr; }
  [[nodiscard]] std::size_t size() const { return table_.entries.size(); }
  [[nodiscard]] std::span<const EmbeddedAssetEntry> entries() const { return table_.entries; }

  // The global hashes followed by the page's own (only the global ones for a page without a
  // list of its own).
  [[nodiscard]] std::vector<ContentSecurityHash> page_hashes(std::string_view page) const;

 private:
  [[nodiscard]] const EmbeddedAssetEntry* find(std::string_view key) const;

  EmbeddedAssetTable table_;
};

}  // namespace tamrel
