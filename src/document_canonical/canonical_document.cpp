#include "document_canonical/canonical_document.h"

#include <fmt/core.h>

namespace tamrel::document_canonical {

std::string_view canonical_asset_role_word(CanonicalAssetRole role) { return canonical_asset_role_words.word(role); }

std::string unit_render_asset_id(std::uint64_t unit_number) { return fmt::format("unit-render:{:06}", unit_number); }

void write_block_geometry_json(const BlockGeometry& geometry, std::string& out) { json::encode_into(out, geometry); }

std::expected<BlockGeometry, json::JsonDecodeError> read_block_geometry_json(std::string_view text) {
  return json::decode_text<BlockGeometry>(text);
}

}  // namespace tamrel::document_canonical
