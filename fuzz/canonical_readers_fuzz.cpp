// libFuzzer target over the readers of the canonical core and the window planner. Every input
// goes through the JSON readers of source locators, evidence selectors and images, structured
// tables, cells, bounds and geometry (what reads back must write and read back equal, and a
// table that reads must survive its checks), and is then cut into semantic chunks for the
// planner, whose windows go through the window check. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document_canonical/block_structure.h"
#include "document_canonical/canonical_document.h"
#include "document_canonical/evidence_selector.h"
#include "document_canonical/semantic_checks.h"
#include "document_canonical/semantic_windows.h"
#include "document_canonical/source_locator.h"

namespace {

using namespace tamrel::document_canonical;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

void read_records(std::string_view text) {
  if (const auto locator = read_source_locator_json(text)) {
    std::string written;
    write_source_locator_json(written, *locator);
    require(read_source_locator_json(written) == *locator);
    require(tamrel::json::write(serialize_source_locator(*locator)) == written);
    static_cast<void>(validate_source_locator(*locator, 1 + locator->unit_numbers.size()));
    static_cast<void>(describe_generation_window_source(*locator));
  }
  if (const auto selector = read_evidence_selector_json(text)) {
    const std::string written = write_evidence_selector_json(*selector);
    require(read_evidence_selector_json(written) == *selector);
  }
  if (const auto image = read_evidence_image_json(text)) {
    require(read_evidence_image_json(write_evidence_image_json(*image)) == *image);
  }
  if (const auto table = read_table_structure_json(text)) {
    static_cast<void>(check_table_text_budget(*table));
    BlockStructure structure;
    structure.table = *table;
    static_cast<void>(validate_block_structure(structure, CanonicalBlockRole::Table));
  }
  if (const auto cells = read_table_cells_json(text)) {
    TableStructure table;
    table.rows = cells->size();
    table.columns = 2;
    table.cells = *cells;
    static_cast<void>(validate_structured_table(table));
  }
  if (const auto bounds = read_source_bounds_json(text)) static_cast<void>(validate_source_bounds(*bounds));
  static_cast<void>(read_block_geometry_json(text));
}

// The input as chunks: the first bytes choose the budget, the rest is split at 0xFE bytes into
// chunk texts; a chunk's bytes also choose its units, assets, element types and heading.
void plan_windows(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return;
  SourceWindowBudget budget;
  budget.window_target_tokens = 1 + data[0] * 4;
  budget.window_max_tokens = budget.window_target_tokens + data[1] * 4;
  budget.window_target_units = 1 + data[2] % 16;
  budget.window_max_units = budget.window_target_units + data[3] % 16;
  budget.partition_max_tokens = data[4] % 64;
  budget.partition_max_units = data[5] % 8;
  budget.overlap_tokens = data[6] * 2;
  const std::string_view rest(reinterpret_cast<const char*>(data + 8), size - 8);

  std::vector<SemanticChunkSource> chunks;
  std::int64_t unit = 1;
  std::size_t start = 0;
  while (start <= rest.size() && chunks.size() < 64) {
    std::size_t end = rest.find('\xFE', start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view text = rest.substr(start, end - start);
    SemanticChunkSource chunk;
    chunk.chunk_index = chunks.size();
    chunk.full_text = std::string(text);
    chunk.text = chunk.full_text;
    const auto seed = static_cast<std::uint8_t>(text.empty() ? data[7] : text.front());
    for (int u = 0; u <= seed % 5; ++u) chunk.source_locator.unit_numbers.push_back(unit + u);
    unit += seed % 3;
    if (seed & 0x10) chunk.source_locator.asset_ids.push_back("fig-" + std::to_string(seed % 4));
    if (seed & 0x20) chunk.element_types = {"table", "paragraph"};
    if (seed & 0x40) chunk.heading_context = std::string(text.substr(0, seed % 40));
    chunk.token_estimate = (seed & 0x80) ? UINT64_MAX / (1 + seed % 3) : seed;
    chunks.push_back(std::move(chunk));
    start = end + 1;
  }
  const auto windows = plan_semantic_source_windows(chunks, budget);
  static_cast<void>(validate_semantic_source_windows(
      windows, SourceUnitSummary{static_cast<std::uint64_t>(unit + 8), SourceUnitKind::Page}));
  for (const SemanticChunkSource& chunk : chunks) static_cast<void>(chunk_heading_label(chunk));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  read_records(std::string_view(reinterpret_cast<const char*>(data), size));
  plan_windows(data, size);
  return 0;
}
