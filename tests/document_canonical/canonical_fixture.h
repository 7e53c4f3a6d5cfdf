// A small valid canonical record for the tests: a PDF of three pages read from two source
// files, blocks with headings, geometry, attributes and a structured table, a unit render and a
// figure asset, and chunks whose locators name assets. `seal` recomputes every digest, so a test
// can change one field and still fail only where it means to.
#pragma once

#include <string>
#include <string_view>

#include "base/command_error.h"
#include "base/hash.h"
#include "document_canonical/canonical_document.h"
#include "document_canonical/content_hashes.h"

namespace tamrel::document_canonical::testing {

inline void seal(CanonicalDocument& document) {
  for (CanonicalSourceUnit& unit : document.units) unit.text_sha256 = sha256_hex(unit.plain_text);
  for (CanonicalBlock& block : document.blocks) {
    block.content_sha256 = canonical_block_content_hash(block.source_unit_number, block.block_ordinal, block.role,
                                                        block.text, block.heading_path, block.asset_ids);
  }
  for (CanonicalSemanticChunk& chunk : document.semantic_chunks) {
    std::optional<std::string_view> heading;
    if (chunk.heading_context) heading = *chunk.heading_context;
    chunk.content_sha256 =
        canonical_unit_fingerprint(chunk.source_locator, chunk.full_text, chunk.element_types, heading);
  }
}

inline std::string digest_of(std::string_view label) { return sha256_hex(label); }

inline TableStructure two_by_two_table() {
  TableStructure table;
  table.rows = 2;
  table.columns = 2;
  table.cells.push_back(TableCell{0, 0, 1, 1, true, "a", SourceBounds{0, 0, 1, 1}});
  table.cells.push_back(TableCell{1, 1, 1, 1, false, " b ", std::nullopt});
  return table;
}

inline CanonicalDocument valid_document() {
  CanonicalDocument document;
  document.descriptor = DocumentDescriptor{DocumentFormat::Pdf, SourceUnitKind::Page, 3};
  document.adapter_backend = "native-pdf-adapter 1.0";
  document.extraction_backend = "pdf-text 2.1";
  document.extraction_mode = "native";
  document.render_backend = "page-renderer 3";
  document.ocr_page_count = 0;
  document.source_files = {
      CanonicalSourceFile{1, "Lecture 1.pdf", "application/pdf", "documents/d1/source.pdf", 5120, digest_of("file 1")},
      CanonicalSourceFile{2, "Appendix\tnotes.pdf", "application/pdf", "documents/d1/appendix.pdf", 2048,
                          digest_of("file 2")},
  };
  document.metadata.title = "Cell biology";
  document.metadata.authors = {"A. Author", "B. Author"};
  document.metadata.attributes = {{"producer", "Writer"}, {"subject", ""}};

  const std::string unit_texts[] = {"Cells\nCells divide.", "  ", "Membranes\na\t\n\tb"};
  for (std::uint64_t n = 1; n <= 3; ++n) {
    CanonicalSourceUnit unit;
    unit.unit_number = n;
    unit.unit_kind = SourceUnitKind::Page;
    unit.label = "Page " + std::to_string(n);
    unit.plain_text = unit_texts[n - 1];
    unit.source_file_ordinal = n == 3 ? 2 : 1;
    document.units.push_back(unit);
  }
  document.units[0].title = "Cells";

  CanonicalAsset render;
  render.asset_id = "unit-render:000001";
  render.role = CanonicalAssetRole::UnitRender;
  render.source_unit_number = 1;
  render.media_type = "image/png";
  render.relative_path = "documents/d1/renders/000001.png";
  render.byte_size = 4096;
  render.sha256 = digest_of("render 1");
  render.width = 1240;
  render.height = 1754;
  CanonicalAsset figure;
  figure.asset_id = "fig-2";
  figure.role = CanonicalAssetRole::Diagram;
  figure.source_unit_number = 3;
  figure.block_index = 2;
  figure.media_type = "image/png";
  figure.relative_path = "documents/d1/figures/fig-2.png";
  figure.byte_size = 900;
  figure.sha256 = digest_of("figure 2");
  figure.alt_text = "";
  document.assets = {render, figure};

  CanonicalBlock heading;
  heading.block_index = 0;
  heading.block_ordinal = 0;
  heading.source_unit_number = 1;
  heading.role = CanonicalBlockRole::Heading;
  heading.text = "Cells";
  CanonicalBlock paragraph;
  paragraph.block_index = 1;
  paragraph.block_ordinal = 1;
  paragraph.source_unit_number = 1;
  paragraph.role = CanonicalBlockRole::Paragraph;
  paragraph.text = "Cells divide.";
  paragraph.heading_path = {"Cells"};
  paragraph.parent_heading = "Cells";
  paragraph.geometry = BlockGeometry{0.1, 0.2, 0.8, 0.05};
  paragraph.confidence = 0.98;
  paragraph.asset_ids = {"unit-render:000001"};
  paragraph.attributes = {{"fontName", "Serif"}, {"fontSize", "11"}};
  CanonicalBlock table;
  table.block_index = 2;
  table.block_ordinal = 0;
  table.source_unit_number = 3;
  table.role = CanonicalBlockRole::Table;
  table.text = "a\t\n\tb";
  table.heading_path = {"Cells", "Membranes"};
  table.parent_heading = "Membranes";
  table.geometry = BlockGeometry{0, 0, 1, 0.5};
  table.asset_ids = {"unit-render:000001", "fig-2"};
  BlockStructure structure;
  structure.source_node = 7;
  structure.extractor_bounds = SourceBounds{10, 20, 300, 120};
  structure.links = {StructuralLink{9, StructuralLinkKind::Caption}};
  structure.table = two_by_two_table();
  table.structure = structure;
  document.blocks = {heading, paragraph, table};

  CanonicalSemanticChunk first;
  first.chunk_index = 0;
  first.source_locator = SourceLocator{SourceUnitKind::Page, {1, 2}, "Cells", {"unit-render:000001"}, std::nullopt};
  first.text = "Cells divide.";
  first.full_text = "Cells\nCells divide.";
  first.element_types = {"heading", "paragraph"};
  first.heading_context = "Cells";
  first.token_estimate = 5;
  CanonicalSemanticChunk second;
  second.chunk_index = 1;
  second.source_locator = SourceLocator{SourceUnitKind::Page, {3}, std::nullopt, {"fig-2"}, std::nullopt};
  second.text = "a b";
  second.full_text = "a\t\n\tb";
  second.element_types = {"table"};
  second.token_estimate = 2;
  document.semantic_chunks = {first, second};

  seal(document);
  return document;
}

}  // namespace tamrel::document_canonical::testing
