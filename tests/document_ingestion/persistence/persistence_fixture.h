// Fixtures of the persistence tests: a library with one document row in "processing", a
// canonical record of three pages over one source file (six blocks, one a 2 x 2 table, with
// headings, geometry, attributes and structure; unit renders on pages 1 and 2 and a figure on
// page 2; two chunks; no render backend, OCR engine or OCR confidence), its page derivatives,
// and a dump of every row the persistence of a document can touch.
#pragma once

#include <fmt/core.h>

#include <string>
#include <vector>

#include "database/database.h"
#include "document_ingestion/persistence/page_derivatives.h"
#include "tests/document_canonical/canonical_fixture.h"
#include "tests/support/library_rows.h"
#include "tests/support/release_library.h"

namespace tamrel::document_ingestion::testing {

using namespace tamrel::document_canonical;

inline const std::string kDocumentId = "0123456789abcdef0123456789abcdef";
inline const std::string kSourceSha256 = std::string(64, 'e');
inline constexpr std::int64_t kSourceBytes = 5120;
inline constexpr std::int64_t kNow = 1'700'000'000'000;

inline database::Database library_with_document(const std::string& id = kDocumentId,
                                                const std::string& sha256 = kSourceSha256) {
  auto database = tamrel::testing::in_memory_release_library();
  tamrel::testing::exec_sql(database, "PRAGMA foreign_keys = ON");
  tamrel::testing::insert_processing_document(database, id, sha256, kSourceBytes);
  return database;
}

inline CanonicalAsset image_asset(const std::string& document_id, std::string id, CanonicalAssetRole role,
                                  std::int64_t unit, std::string file) {
  CanonicalAsset asset;
  asset.asset_id = std::move(id);
  asset.role = role;
  asset.source_unit_number = unit;
  asset.media_type = "image/png";
  asset.relative_path = "documents/" + document_id + "/" + file;
  asset.byte_size = 4096;
  asset.sha256 = document_canonical::testing::digest_of(asset.relative_path);
  asset.width = 1240;
  asset.height = 1754;
  return asset;
}

inline CanonicalBlock text_block(std::uint64_t index, std::int64_t ordinal, std::int64_t unit, CanonicalBlockRole role,
                                 std::string text) {
  CanonicalBlock block;
  block.block_index = index;
  block.block_ordinal = ordinal;
  block.source_unit_number = unit;
  block.role = role;
  block.text = std::move(text);
  return block;
}

inline CanonicalDocument fixture_record(const std::string& document_id = kDocumentId,
                                        const std::string& sha256 = kSourceSha256) {
  CanonicalDocument document = document_canonical::testing::valid_document();
  document.render_backend.reset();
  document.ocr_engine.reset();
  document.ocr_mean_confidence.reset();
  document.source_files = {CanonicalSourceFile{1, "ignored.pdf", "application/pdf", "ignored/source.pdf",
                                               kSourceBytes, sha256}};
  for (auto& unit : document.units) unit.source_file_ordinal = 1;
  document.assets = {
      image_asset(document_id, unit_render_asset_id(1), CanonicalAssetRole::UnitRender, 1, "renders/000001.png"),
      image_asset(document_id, unit_render_asset_id(2), CanonicalAssetRole::UnitRender, 2, "renders/000002.png"),
      image_asset(document_id, "fig-2", CanonicalAssetRole::Diagram, 2, "figures/fig-2.png"),
  };
  // Blocks 0 and 1 (page 1) and the table (page 3) come from the shared record; three more.
  document.blocks[2].asset_ids = {};
  CanonicalBlock list_item = text_block(3, 0, 2, CanonicalBlockRole::ListItem, "Mitosis");
  list_item.heading_path = {"Cells"};
  list_item.asset_ids = {"fig-2"};
  BlockStructure node;
  node.source_node = 9;
  node.links = {StructuralLink{7, StructuralLinkKind::CrossReference}};
  list_item.structure = node;
  CanonicalBlock caption = text_block(4, 1, 2, CanonicalBlockRole::Caption, "Figure 2");
  caption.attributes = {{"b", "2"}, {"a", "1"}};
  CanonicalBlock closing = text_block(5, 1, 3, CanonicalBlockRole::Paragraph, "Membranes hold cells.");
  closing.geometry = BlockGeometry{0.1, 0.6, 0.8, 0.1};
  document.blocks.push_back(list_item);
  document.blocks.push_back(caption);
  document.blocks.push_back(closing);
  document.semantic_chunks[0].source_locator.asset_ids = {unit_render_asset_id(1)};
  document.semantic_chunks[1].source_locator.unit_numbers = {2, 3};
  document.semantic_chunks[1].source_locator.asset_ids = {"fig-2"};
  document_canonical::testing::seal(document);
  return document;
}

inline PageDerivatives fixture_pages(const std::string& document_id = kDocumentId) {
  PageDerivatives derivatives;
  for (std::uint64_t page = 1; page <= 2; ++page) {
    derivatives.pages.push_back(DerivedPage{page, "Page\r text " + std::to_string(page), std::string(64, 'a'),
                                            "documents/" + document_id + "/pages/" + std::to_string(page) + ".png",
                                            std::string(64, 'b'), 2048});
  }
  DerivedSemanticElement element;
  element.element_index = 0;
  element.page_number = 1;
  element.element_type = "Paragraph";
  element.text = "  Cells\x01 divide.\t ";
  element.heading_path = {"Cells"};
  element.bounding_box = DerivedBox{0.1, 0.2, 0.5, 0.1};
  element.confidence = 0.9;
  derivatives.elements.push_back(element);
  DerivedSemanticChunk chunk;
  chunk.chunk_index = 0;
  chunk.text = "Cells divide.";
  chunk.full_text = "Cells\nCells divide.";
  chunk.page_numbers = {1};
  chunk.bounding_boxes = {DerivedBox{0.1, 0.2, 0.5, 0.1}};
  chunk.element_types = {"paragraph"};
  chunk.token_estimate = 4;
  derivatives.chunks.push_back(chunk);
  return derivatives;
}

inline std::string order_of(const std::string& table) {
  if (table == "documents" || table == "document_image_projection_writes" || table == "document_outlines") return "1";
  if (table == "document_evidence_occurrences") return "3";
  return "1, 2, 3";
}

// Every row persistence can touch for the document, as text, in a fixed order.
inline std::string dump_document(const database::Database& database, const std::string& id = kDocumentId) {
  static const std::vector<std::string> tables = {
      "documents",
      "document_source_files",
      "document_source_units",
      "document_source_blocks",
      "document_source_assets",
      "document_semantic_chunk_sources",
      "document_pages",
      "document_semantic_elements",
      "document_semantic_chunks",
      "document_evidence_occurrences",
      "document_outlines",
      "document_outline_checkpoints",
      "document_generation_checkpoints",
      "document_image_projection_writes",
  };
  std::string out;
  for (const auto& table : tables) {
    const std::string key = table == "documents" ? "id" : "document_id";
    out += table + ":\n" +
           tamrel::testing::query_text(database, fmt::format("SELECT * FROM {} WHERE {} = '{}' ORDER BY {}",
                                                             table, key, id, order_of(table))) +
           "\n";
  }
  out += "payloads:\n" + tamrel::testing::query_text(database, "SELECT * FROM document_evidence_payloads ORDER BY 1");
  out += "\nlinks:\n" + tamrel::testing::query_text(database, "SELECT * FROM document_evidence_links ORDER BY 1, 2, 3");
  return out;
}

// An outline, an outline checkpoint and a generation checkpoint of the document.
inline void insert_derived_state(const database::Database& database, const std::string& id = kDocumentId) {
  tamrel::testing::exec_sql(
      database,
      fmt::format("INSERT INTO document_outlines VALUES ('{0}', 3, 9, NULL, 'openai', 'model', 1, 0, 'pdf', '{{}}', "
                  "'summary', 1, 1);"
                  "INSERT INTO document_outline_checkpoints VALUES ('{0}', '{1}', 0, '{1}', '{{}}', 1, 1);"
                  "INSERT INTO document_generation_checkpoints VALUES ('{0}', '{1}', '{1}', 0, 0, 'Part', 1, 2, '{{}}', "
                  "10, '[]', 0, 1, 1);",
                  id, std::string(64, 'c')));
}

}  // namespace tamrel::document_ingestion::testing
