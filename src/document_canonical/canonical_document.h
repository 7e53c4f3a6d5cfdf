// CanonicalDocument: the format-neutral, self-contained record that every document adapter
// (native PDF, image sets, the extraction library) builds from one imported document — its
// immutable source files, its source units, its ordered blocks with roles, its visual assets,
// its semantic chunks and a little metadata. A tree of plain values owned by value: the adapter
// builds it, validation reads it by const reference, persistence takes it by value. Texts are
// UTF-8; list order is part of the contract (ordinals, numbers and indexes match positions).
// The limits of every field are enforced by validate_canonical_document.
// Plain data; any thread may use its own records.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"
#include "document_canonical/block_role.h"
#include "document_canonical/block_structure.h"
#include "document_canonical/document_format.h"
#include "document_canonical/json_words.h"
#include "document_canonical/source_locator.h"
#include "document_canonical/source_unit_kind.h"

namespace tamrel::document_canonical {

inline constexpr std::uint64_t supported_canonical_schema_version = 1;

struct DocumentDescriptor {
  DocumentFormat source_format = DocumentFormat::Pdf;
  SourceUnitKind source_unit_kind = SourceUnitKind::Page;
  std::uint64_t source_unit_count = 0;
  friend bool operator==(const DocumentDescriptor&, const DocumentDescriptor&) = default;
};

struct CanonicalSourceFile {
  std::uint64_t file_ordinal = 0;  // one-based position in the list
  std::string original_filename;
  std::string media_type;
  std::string relative_path;  // under the library's managed root
  std::int64_t byte_size = 0;
  std::string sha256;
  friend bool operator==(const CanonicalSourceFile&, const CanonicalSourceFile&) = default;
};

struct CanonicalMetadata {
  std::optional<std::string> title;
  std::vector<std::string> authors;
  std::optional<std::string> short_text;
  std::optional<std::string> long_text;
  std::map<std::string, std::string> attributes;
  friend bool operator==(const CanonicalMetadata&, const CanonicalMetadata&) = default;
};

struct CanonicalSourceUnit {
  std::uint64_t unit_number = 0;  // one-based position in the list
  SourceUnitKind unit_kind = SourceUnitKind::Page;
  std::string label;
  std::optional<std::string> title;
  std::string plain_text;
  std::string text_sha256;  // lower-case hex SHA-256 of plain_text
  std::uint64_t source_file_ordinal = 0;
  friend bool operator==(const CanonicalSourceUnit&, const CanonicalSourceUnit&) = default;
};

// A block's normalized rectangle on its unit. JSON {"x","y","width","height"}.
struct BlockGeometry {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const BlockGeometry&, const BlockGeometry&) = default;
};

struct CanonicalBlock {
  std::uint64_t block_index = 0;   // zero-based position in the document's blocks
  std::int64_t block_ordinal = 0;  // zero-based reading order inside the unit
  std::int64_t source_unit_number = 0;
  CanonicalBlockRole role = CanonicalBlockRole::Paragraph;
  std::string text;  // for a table block, the table's text projection
  std::vector<std::string> heading_path;
  std::optional<std::string> parent_heading;
  std::optional<BlockGeometry> geometry;
  std::optional<double> confidence;
  std::vector<std::string> asset_ids;
  std::map<std::string, std::string> attributes;
  std::optional<BlockStructure> structure;
  std::string content_sha256;
  friend bool operator==(const CanonicalBlock&, const CanonicalBlock&) = default;
};

enum class CanonicalAssetRole : std::uint8_t {
  UnitRender,
  OriginalNoteImage,
  EmbeddedImage,
  Diagram,
  Chart,
  EquationImage,
  CoverImage,
  Thumbnail,
};

inline constexpr WordTable<CanonicalAssetRole, 8> canonical_asset_role_words{
    "CanonicalAssetRole",
    {{{CanonicalAssetRole::UnitRender, "unit_render"},
      {CanonicalAssetRole::OriginalNoteImage, "original_note_image"},
      {CanonicalAssetRole::EmbeddedImage, "embedded_image"},
      {CanonicalAssetRole::Diagram, "diagram"},
      {CanonicalAssetRole::Chart, "chart"},
      {CanonicalAssetRole::EquationImage, "equation_image"},
      {CanonicalAssetRole::CoverImage, "cover_image"},
      {CanonicalAssetRole::Thumbnail, "thumbnail"}}}};

std::string_view canonical_asset_role_word(CanonicalAssetRole role);

struct CanonicalAsset {
  std::string asset_id;
  CanonicalAssetRole role = CanonicalAssetRole::EmbeddedImage;
  std::optional<std::int64_t> source_unit_number;
  std::optional<std::uint64_t> block_index;
  std::string media_type;
  std::string relative_path;
  std::int64_t byte_size = 0;
  std::string sha256;
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  std::optional<std::string> alt_text;
  friend bool operator==(const CanonicalAsset&, const CanonicalAsset&) = default;
};

// "unit-render:" and the unit number written with six digits, zero-padded.
std::string unit_render_asset_id(std::uint64_t unit_number);

struct CanonicalSemanticChunk {
  std::uint64_t chunk_index = 0;  // zero-based position in the list
  SourceLocator source_locator;
  std::string text;
  std::string full_text;  // the text the chunk content hash covers
  std::vector<std::string> element_types;
  std::optional<std::string> heading_context;
  std::uint64_t token_estimate = 0;
  bool is_oversized = false;
  std::string content_sha256;
  friend bool operator==(const CanonicalSemanticChunk&, const CanonicalSemanticChunk&) = default;
};

struct CanonicalDocument {
  std::uint64_t canonical_schema_version = supported_canonical_schema_version;
  DocumentDescriptor descriptor;
  std::string adapter_backend;
  std::string extraction_backend;
  std::string extraction_mode;
  std::optional<std::string> render_backend;
  std::optional<std::string> ocr_engine;
  std::uint64_t ocr_page_count = 0;
  std::optional<double> ocr_mean_confidence;
  std::vector<CanonicalSourceFile> source_files;
  CanonicalMetadata metadata;
  std::vector<CanonicalSourceUnit> units;
  std::vector<CanonicalBlock> blocks;
  std::vector<CanonicalAsset> assets;
  std::vector<CanonicalSemanticChunk> semantic_chunks;
  friend bool operator==(const CanonicalDocument&, const CanonicalDocument&) = default;
};

// Appends {"x":..,"y":..,"width":..,"height":..}, the numbers in their shortest exact form.
void write_block_geometry_json(const BlockGeometry& geometry, std::string& out);
// Reads that object back; all four keys are required, nothing else is accepted.
std::expected<BlockGeometry, json::JsonDecodeError> read_block_geometry_json(std::string_view text);

constexpr auto describe_json(json::For<BlockGeometry>) {
  return json::record<BlockGeometry>(
      "BlockGeometry", json::required("x", &BlockGeometry::x), json::required("y", &BlockGeometry::y),
      json::required("width", &BlockGeometry::width), json::required("height", &BlockGeometry::height));
}

}  // namespace tamrel::document_canonical

template <>
struct tamrel::json::Codec<tamrel::document_canonical::BlockGeometry>
    : tamrel::document_canonical::ObjectOnlyCodec<tamrel::document_canonical::BlockGeometry> {};
template <>
struct tamrel::json::Codec<tamrel::document_canonical::CanonicalAssetRole>
    : tamrel::document_canonical::WordCodec<tamrel::document_canonical::canonical_asset_role_words> {};
