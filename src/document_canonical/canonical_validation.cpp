#include "document_canonical/canonical_validation.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "document_canonical/canonical_errors.h"
#include "document_canonical/content_hashes.h"
#include "document_canonical/field_checks.h"
#include "document_canonical/unicode_text.h"

namespace tamrel::document_canonical {
namespace {

constexpr std::size_t max_filename_characters = 255;
constexpr std::size_t max_label_characters = 500;
constexpr std::size_t max_title_characters = 1000;
constexpr std::size_t max_unit_text_characters = 250'000;
constexpr std::size_t max_block_text_characters = 250'000;
constexpr std::size_t max_parent_heading_characters = 500;
constexpr std::size_t max_alt_text_characters = 4000;
constexpr std::size_t max_authors = 64;
constexpr std::size_t max_author_characters = 500;
constexpr std::size_t max_short_text_characters = 80;
constexpr std::size_t max_long_text_characters = 2000;
constexpr std::size_t max_backend_characters = 160;
constexpr std::size_t max_extraction_mode_characters = 80;
constexpr std::size_t max_chunk_text_characters = 1'000'000;
constexpr std::size_t max_chunk_full_text_characters = 1'100'000;
constexpr std::size_t max_element_types = 128;
constexpr std::size_t max_element_type_characters = 80;

// Every check answers the first failure of the record; this returns a failed step's error as it is.
#define TAMREL_RETURN_IF_FAILED(expression)                \
  do {                                                     \
    if (auto checked_ = (expression); !checked_) {         \
      return std::unexpected(std::move(checked_.error())); \
    }                                                      \
  } while (false)

// A record is a tree of separately allocated texts, so reading it is a chain of cache misses.
// The loops below ask for the texts of the entries a few places ahead while they check the
// current one; the hints change nothing but timing.
constexpr std::size_t prefetch_distance = 4;

void prefetch(const void* address) { __builtin_prefetch(address); }
void prefetch(const std::string& text) { __builtin_prefetch(text.data()); }

// Every cache line of a text that is read in full (scanned, then hashed), up to 16 KiB; the
// processor's own prefetching takes over along longer texts.
void prefetch_all(const std::string& text) {
  const std::size_t size = std::min<std::size_t>(text.size(), 16 * 1024);
  for (std::size_t offset = 0; offset < size; offset += 64) __builtin_prefetch(text.data() + offset);
}

void prefetch_unit(const CanonicalSourceUnit& unit) {
  prefetch_all(unit.plain_text);
  prefetch(unit.text_sha256);
}

void prefetch_asset(const CanonicalAsset& asset) {
  prefetch(asset.asset_id);
  prefetch(asset.relative_path);
  prefetch(asset.sha256);
}

// Vectors and map nodes one round before the texts they hold.
void prefetch_block_lists(const CanonicalBlock& block) {
  prefetch(block.heading_path.data());
  prefetch(block.asset_ids.data());
  if (!block.attributes.empty()) prefetch(&*block.attributes.begin());
}

void prefetch_block(const CanonicalBlock& block) {
  prefetch_all(block.text);
  prefetch(block.content_sha256);
  for (const std::string& heading : block.heading_path) prefetch(heading);
  for (const std::string& asset_id : block.asset_ids) prefetch(asset_id);
}

void prefetch_chunk_lists(const CanonicalSemanticChunk& chunk) {
  prefetch(chunk.source_locator.unit_numbers.data());
  prefetch(chunk.source_locator.asset_ids.data());
  prefetch(chunk.element_types.data());
}

void prefetch_chunk(const CanonicalSemanticChunk& chunk) {
  prefetch_all(chunk.text);
  prefetch_all(chunk.full_text);
  prefetch(chunk.content_sha256);
  if (chunk.heading_context) prefetch(*chunk.heading_context);
  for (const std::string& asset_id : chunk.source_locator.asset_ids) prefetch(asset_id);
}

Result<void> check_optional_text(const std::optional<std::string>& text, std::size_t max_characters,
                                 bool may_be_blank) {
  if (!text) return {};
  return check_canonical_text(*text, max_characters, may_be_blank);
}

bool is_unit_fraction(double value) { return std::isfinite(value) && value >= 0.0 && value <= 1.0; }

Result<void> check_source_files(const CanonicalDocument& document) {
  StringViewSet paths(document.source_files.size());
  for (std::size_t i = 0; i < document.source_files.size(); ++i) {
    const CanonicalSourceFile& file = document.source_files[i];
    // Ordinals must equal their one-based position, so an ordinal seen before cannot match.
    if (file.file_ordinal != i + 1) return std::unexpected(CanonicalError::source_file_ordinals());
    TAMREL_RETURN_IF_FAILED(check_canonical_text(file.original_filename, max_filename_characters, false));
    TAMREL_RETURN_IF_FAILED(check_media_type(file.media_type));
    TAMREL_RETURN_IF_FAILED(check_managed_relative_path(file.relative_path));
    if (!paths.insert(file.relative_path) || file.byte_size <= 0) {
      return std::unexpected(CanonicalError::source_file_paths_and_sizes());
    }
    TAMREL_RETURN_IF_FAILED(check_sha256_identity(file.sha256));
  }
  return {};
}

Result<void> check_units(const CanonicalDocument& document, ContentDigester& digester) {
  const SourceUnitKind kind = document.descriptor.source_unit_kind;
  const std::size_t file_count = document.source_files.size();
  for (std::size_t i = 0; i < document.units.size(); ++i) {
    if (i + prefetch_distance < document.units.size()) prefetch_unit(document.units[i + prefetch_distance]);
    const CanonicalSourceUnit& unit = document.units[i];
    if (unit.unit_number != i + 1 || unit.unit_kind != kind) {
      return std::unexpected(CanonicalError::units_not_contiguous());
    }
    // The source-file ordinals were just checked to be exactly 1..file_count.
    if (unit.source_file_ordinal < 1 || unit.source_file_ordinal > file_count) {
      return std::unexpected(CanonicalError::unit_unknown_source_file());
    }
    // The digest is taken before the text is scanned: hashing is slow enough for the memory
    // system to stream the text in behind it, and the scan then reads it from cache. Only the
    // order of work changes; the checks still answer in their fixed order.
    const Digest digest = digester.text(unit.plain_text);
    TAMREL_RETURN_IF_FAILED(check_canonical_text(unit.label, max_label_characters, false));
    TAMREL_RETURN_IF_FAILED(check_optional_text(unit.title, max_title_characters, false));
    TAMREL_RETURN_IF_FAILED(check_canonical_text(unit.plain_text, max_unit_text_characters, true));
    TAMREL_RETURN_IF_FAILED(check_sha256_identity(unit.text_sha256));
    if (!equals_lower_hex(unit.text_sha256, digest)) {
      return std::unexpected(CanonicalError::unit_text_hash());
    }
  }
  return {};
}

bool in_unit_range(std::int64_t unit_number, std::size_t unit_count) {
  return unit_number >= 1 && static_cast<std::uint64_t>(unit_number) <= unit_count;
}

Result<void> check_block(const CanonicalBlock& block, std::size_t position, std::size_t unit_count,
                         const AssetIdentitySet& asset_ids, ContentDigester& digester) {
  if (block.block_index != position || block.block_ordinal < 0 ||
      !in_unit_range(block.source_unit_number, unit_count)) {
    return std::unexpected(CanonicalError::block_identity());
  }
  // Hashed first for the same reason as a unit's text; compared at its own step.
  const Digest digest = digester.block(block.source_unit_number, block.block_ordinal, block.role, block.text,
                                       block.heading_path, block.asset_ids);
  TAMREL_RETURN_IF_FAILED(check_canonical_text(block.text, max_block_text_characters, true));
  TAMREL_RETURN_IF_FAILED(check_heading_ancestors(block.heading_path));
  TAMREL_RETURN_IF_FAILED(check_optional_text(block.parent_heading, max_parent_heading_characters, false));
  if (block.geometry) {
    const BlockGeometry& g = block.geometry.value();
    const bool finite = std::isfinite(g.x) && std::isfinite(g.y) && std::isfinite(g.width) && std::isfinite(g.height);
    if (!finite || g.width < 0 || g.height < 0) return std::unexpected(CanonicalError::block_geometry());
  }
  if (block.confidence && !is_unit_fraction(*block.confidence)) {
    return std::unexpected(CanonicalError::block_geometry());
  }
  for (const std::string& asset_id : block.asset_ids) {
    if (!asset_ids.contains(asset_id)) return std::unexpected(CanonicalError::block_unknown_asset());
  }
  TAMREL_RETURN_IF_FAILED(check_adapter_attributes(block.attributes));
  if (block.structure) {
    TAMREL_RETURN_IF_FAILED(validate_block_structure(*block.structure, block.role));
    if (block.structure->table) {
      auto projection = check_table_text_budget(*block.structure->table);
      if (!projection) return std::unexpected(std::move(projection.error()));
      if (*projection != block.text) return std::unexpected(CanonicalError::table_projection_mismatch());
    }
  }
  TAMREL_RETURN_IF_FAILED(check_sha256_identity(block.content_sha256));
  if (!equals_lower_hex(block.content_sha256, digest)) {
    return std::unexpected(CanonicalError::block_content_hash());
  }
  return {};
}

Result<void> check_element_types(const std::vector<std::string>& element_types) {
  if (element_types.size() > max_element_types) return std::unexpected(CanonicalError::chunk_element_types());
  for (const std::string& element_type : element_types) {
    const TextScan scan = scan_text(element_type, ControlPolicy::RefuseAll);
    if (!scan.acceptable || scan.characters == 0 || scan.characters > max_element_type_characters) {
      return std::unexpected(CanonicalError::chunk_element_types());
    }
  }
  return {};
}

Result<void> check_chunk(const CanonicalSemanticChunk& chunk, std::size_t position, const CanonicalDocument& document,
                         const AssetIdentitySet& asset_ids, ContentDigester& digester) {
  if (chunk.chunk_index != position) return std::unexpected(CanonicalError::chunk_identity());
  std::optional<std::string_view> heading;
  if (chunk.heading_context) heading = *chunk.heading_context;
  const Digest digest = digester.chunk(chunk.source_locator, chunk.full_text, chunk.element_types, heading);
  TAMREL_RETURN_IF_FAILED(check_canonical_text(chunk.text, max_chunk_text_characters, false));
  TAMREL_RETURN_IF_FAILED(check_canonical_text(chunk.full_text, max_chunk_full_text_characters, false));
  // No rule bounds the heading context, but it is hashed and stored as text: it must at least be
  // well-formed UTF-8.
  if (chunk.heading_context && !utf8::is_valid(*chunk.heading_context)) {
    return std::unexpected(CanonicalError::text_field());
  }
  TAMREL_RETURN_IF_FAILED(validate_source_locator(chunk.source_locator, document.units.size()));
  if (chunk.source_locator.unit_kind != document.descriptor.source_unit_kind) {
    return std::unexpected(CanonicalError::chunk_unit_kind());
  }
  for (const std::string& asset_id : chunk.source_locator.asset_ids) {
    if (!asset_ids.contains(asset_id)) return std::unexpected(CanonicalError::chunk_unknown_asset());
  }
  TAMREL_RETURN_IF_FAILED(check_element_types(chunk.element_types));
  TAMREL_RETURN_IF_FAILED(check_sha256_identity(chunk.content_sha256));
  if (!equals_lower_hex(chunk.content_sha256, digest)) {
    return std::unexpected(CanonicalError::chunk_content_hash());
  }
  return {};
}

}  // namespace

Result<void> check_canonical_metadata(const CanonicalMetadata& metadata) {
  TAMREL_RETURN_IF_FAILED(check_optional_text(metadata.title, max_title_characters, false));
  if (metadata.authors.size() > max_authors) return std::unexpected(CanonicalError::too_many_authors());
  for (const std::string& author : metadata.authors) {
    TAMREL_RETURN_IF_FAILED(check_canonical_text(author, max_author_characters, false));
  }
  TAMREL_RETURN_IF_FAILED(check_optional_text(metadata.short_text, max_short_text_characters, false));
  TAMREL_RETURN_IF_FAILED(check_optional_text(metadata.long_text, max_long_text_characters, true));
  return check_adapter_attributes(metadata.attributes);
}

Result<void> check_canonical_document_description(const CanonicalDocument& document) {
  TAMREL_RETURN_IF_FAILED(check_canonical_text(document.adapter_backend, max_backend_characters, false));
  TAMREL_RETURN_IF_FAILED(check_canonical_text(document.extraction_backend, max_backend_characters, false));
  TAMREL_RETURN_IF_FAILED(check_optional_text(document.render_backend, max_backend_characters, false));
  TAMREL_RETURN_IF_FAILED(check_canonical_text(document.extraction_mode, max_extraction_mode_characters, false));
  if (document.ocr_mean_confidence && !is_unit_fraction(*document.ocr_mean_confidence)) {
    return std::unexpected(CanonicalError::ocr_confidence());
  }
  return check_optional_text(document.ocr_engine, max_backend_characters, false);
}

Result<AssetIdentitySet> validate_canonical_assets(const CanonicalDocument& document) {
  AssetIdentitySet identities(document.assets.size());
  StringViewSet paths(document.assets.size());
  const std::size_t unit_count = document.units.size();
  for (std::size_t i = 0; i < document.assets.size(); ++i) {
    if (i + prefetch_distance < document.assets.size()) prefetch_asset(document.assets[i + prefetch_distance]);
    const CanonicalAsset& asset = document.assets[i];
    TAMREL_RETURN_IF_FAILED(validate_document_asset_identity(asset.asset_id));
    if (!identities.insert(asset.asset_id)) {
      return std::unexpected(CanonicalError::asset_identities_not_unique());
    }
    if ((asset.source_unit_number && !in_unit_range(*asset.source_unit_number, unit_count)) ||
        (asset.block_index && *asset.block_index >= document.blocks.size())) {
      return std::unexpected(CanonicalError::asset_provenance());
    }
    TAMREL_RETURN_IF_FAILED(check_media_type(asset.media_type));
    TAMREL_RETURN_IF_FAILED(check_managed_relative_path(asset.relative_path));
    if (!paths.insert(asset.relative_path) || asset.byte_size <= 0) {
      return std::unexpected(CanonicalError::asset_paths_and_sizes());
    }
    TAMREL_RETURN_IF_FAILED(check_sha256_identity(asset.sha256));
    if ((asset.width && *asset.width <= 0) || (asset.height && *asset.height <= 0)) {
      return std::unexpected(CanonicalError::asset_dimensions());
    }
    TAMREL_RETURN_IF_FAILED(check_optional_text(asset.alt_text, max_alt_text_characters, true));
  }
  return identities;
}

Result<void> validate_canonical_document(const CanonicalDocument& document) {
  if (document.canonical_schema_version != supported_canonical_schema_version) {
    return std::unexpected(CanonicalError::unsupported_schema_version());
  }
  const DocumentDescriptor& descriptor = document.descriptor;
  if (descriptor.source_unit_count == 0) {
    return std::unexpected(document_has_no_source_units_error(descriptor.source_unit_kind));
  }
  if (document.source_files.empty() || document.source_files.size() > max_source_files) {
    return std::unexpected(CanonicalError::source_file_bundle());
  }
  if (document.units.size() > max_units || document.units.size() != descriptor.source_unit_count) {
    return std::unexpected(CanonicalError::unit_count_mismatch());
  }
  if (document.blocks.size() > max_blocks || document.assets.size() > max_assets) {
    return std::unexpected(CanonicalError::block_or_asset_limit());
  }
  TAMREL_RETURN_IF_FAILED(check_source_files(document));
  ContentDigester digester;
  TAMREL_RETURN_IF_FAILED(check_units(document, digester));
  auto asset_ids = validate_canonical_assets(document);
  if (!asset_ids) return std::unexpected(std::move(asset_ids.error()));
  const std::size_t block_count = document.blocks.size();
  for (std::size_t i = 0; i < block_count; ++i) {
    if (i + 2 * prefetch_distance < block_count) prefetch_block_lists(document.blocks[i + 2 * prefetch_distance]);
    if (i + prefetch_distance < block_count) prefetch_block(document.blocks[i + prefetch_distance]);
    TAMREL_RETURN_IF_FAILED(check_block(document.blocks[i], i, document.units.size(), *asset_ids, digester));
  }
  TAMREL_RETURN_IF_FAILED(check_canonical_metadata(document.metadata));
  TAMREL_RETURN_IF_FAILED(check_canonical_document_description(document));
  if (document.semantic_chunks.size() > max_semantic_chunks) {
    return std::unexpected(CanonicalError::too_many_chunks());
  }
  const std::size_t chunk_count = document.semantic_chunks.size();
  for (std::size_t i = 0; i < chunk_count; ++i) {
    if (i + 2 * prefetch_distance < chunk_count)
      prefetch_chunk_lists(document.semantic_chunks[i + 2 * prefetch_distance]);
    if (i + prefetch_distance < chunk_count) prefetch_chunk(document.semantic_chunks[i + prefetch_distance]);
    TAMREL_RETURN_IF_FAILED(check_chunk(document.semantic_chunks[i], i, document, *asset_ids, digester));
  }
  return {};
}

#undef TAMREL_RETURN_IF_FAILED

}  // namespace tamrel::document_canonical
