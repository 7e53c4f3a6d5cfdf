#include "document_canonical/block_structure.h"

#include <cmath>

#include "base/utf8.h"
#include "document_canonical/canonical_errors.h"
#include "document_canonical/field_checks.h"

namespace tamrel::document_canonical {
namespace {

constexpr std::uint32_t structure_version = 1;
constexpr std::uint32_t node_limit = 1'000'000;  // node numbers lie below it
constexpr std::size_t max_links = 128;
constexpr std::uint64_t max_table_dimension = 100'000;
constexpr std::uint64_t max_table_positions = 100'000;
constexpr std::size_t max_table_cells = 100'000;
constexpr std::size_t max_table_characters = 250'000;

std::size_t saturating_add(std::size_t a, std::size_t b) {
  std::size_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? SIZE_MAX : sum;
}

// True when [start, start + span) is a non-empty range inside [0, limit), computed without
// forming start + span.
bool span_fits(std::uint64_t start, std::uint64_t span, std::uint64_t limit) {
  return span >= 1 && start <= limit && span <= limit - start;
}

}  // namespace

std::string_view structural_link_kind_word(StructuralLinkKind kind) {
  switch (kind) {
    case StructuralLinkKind::Footnote:
      return "footnote";
    case StructuralLinkKind::Citation:
      return "citation";
    case StructuralLinkKind::InternalLink:
      return "internal_link";
    case StructuralLinkKind::Caption:
      return "caption";
    case StructuralLinkKind::Label:
      return "label";
    case StructuralLinkKind::Contents:
      return "contents";
    case StructuralLinkKind::CrossReference:
      return "cross_reference";
  }
  return {};
}

Result<void> validate_source_bounds(const SourceBounds& bounds) {
  const bool finite =
      std::isfinite(bounds.x0) && std::isfinite(bounds.y0) && std::isfinite(bounds.x1) && std::isfinite(bounds.y1);
  if (!finite || bounds.x0 > bounds.x1 || bounds.y0 > bounds.y1) {
    return std::unexpected(CanonicalError::source_bounds());
  }
  return {};
}

Result<void> validate_block_structure(const BlockStructure& structure, CanonicalBlockRole role) {
  if (structure.version != structure_version || (structure.source_node && *structure.source_node >= node_limit)) {
    return std::unexpected(CanonicalError::unsupported_structure());
  }
  if (structure.extractor_bounds) {
    if (auto valid = validate_source_bounds(*structure.extractor_bounds); !valid) return valid;
  }
  if (structure.links.size() > max_links) return std::unexpected(CanonicalError::too_many_links());
  for (std::size_t i = 0; i < structure.links.size(); ++i) {
    const StructuralLink& link = structure.links[i];
    if (!structure.source_node || link.target_node >= node_limit) {
      return std::unexpected(CanonicalError::structural_link());
    }
    // At most 128 links: comparing with the earlier ones is cheaper than a set.
    for (std::size_t j = 0; j < i; ++j) {
      if (structure.links[j] == link) return std::unexpected(CanonicalError::structural_link());
    }
  }
  if (structure.table) {
    if (role != CanonicalBlockRole::Table) return std::unexpected(CanonicalError::table_on_other_block());
    return validate_structured_table(*structure.table);
  }
  return {};
}

Result<void> validate_structured_table(const TableStructure& table) {
  // Each dimension is at most 100,000 before they are multiplied, so the product cannot wrap.
  if (table.rows > max_table_dimension || table.columns > max_table_dimension ||
      table.rows * table.columns > max_table_positions || table.cells.size() > max_table_cells) {
    return std::unexpected(CanonicalError::table_cell_budget());
  }
  std::vector<bool> taken(table.rows * table.columns, false);
  std::size_t characters = 0;
  for (const TableCell& cell : table.cells) {
    if (!span_fits(cell.column, cell.column_span, table.columns) || !span_fits(cell.row, cell.row_span, table.rows)) {
      return std::unexpected(CanonicalError::table_cell_span());
    }
    auto counted = check_counted_canonical_text(cell.text, max_table_characters, true);
    if (!counted) return std::unexpected(std::move(counted.error()));
    characters = saturating_add(characters, *counted);
    if (cell.bounds) {
      if (auto valid = validate_source_bounds(*cell.bounds); !valid) return valid;
    }
    for (std::uint64_t row = cell.row; row < cell.row + cell.row_span; ++row) {
      for (std::uint64_t column = cell.column; column < cell.column + cell.column_span; ++column) {
        const std::size_t position = row * table.columns + column;
        if (taken[position]) return std::unexpected(CanonicalError::table_cells_overlap());
        taken[position] = true;
      }
    }
  }
  if (table.column_headers) {
    if (table.column_headers->size() != table.columns) return std::unexpected(CanonicalError::table_headers());
    for (const std::string& header : *table.column_headers) {
      auto counted = check_counted_canonical_text(header, max_table_characters, true);
      if (!counted) return std::unexpected(std::move(counted.error()));
      characters = saturating_add(characters, *counted);
    }
  }
  if (characters > max_table_characters) return std::unexpected(CanonicalError::table_text_budget());
  return {};
}

Result<std::string> check_table_text_budget(const TableStructure& table) {
  if (auto valid = validate_structured_table(table); !valid) return std::unexpected(std::move(valid.error()));
  std::vector<std::string_view> grid(table.rows * table.columns);
  std::size_t text_bytes = 0;
  for (const TableCell& cell : table.cells) {
    const std::string_view trimmed = utf8::trim_white_space(cell.text);
    grid[cell.row * table.columns + cell.column] = trimmed;
    text_bytes += trimmed.size();
  }
  std::string projection;
  projection.reserve(text_bytes + grid.size());
  for (std::uint64_t row = 0; row < table.rows; ++row) {
    if (row > 0) projection.push_back('\n');
    for (std::uint64_t column = 0; column < table.columns; ++column) {
      if (column > 0) projection.push_back('\t');
      projection.append(grid[row * table.columns + column]);
    }
  }
  const std::string_view trimmed = utf8::trim_white_space(projection);
  if (utf8::count_scalars(trimmed) > max_table_characters) {
    return std::unexpected(CanonicalError::table_projection_budget());
  }
  if (trimmed.size() != projection.size()) {
    const std::size_t start = static_cast<std::size_t>(trimmed.data() - projection.data());
    projection = projection.substr(start, trimmed.size());
  }
  return projection;
}

std::expected<SourceBounds, json::JsonDecodeError> read_source_bounds_json(std::string_view text) {
  return json::decode_text<SourceBounds>(text);
}

std::expected<TableStructure, json::JsonDecodeError> read_table_structure_json(std::string_view text) {
  return json::decode_text<TableStructure>(text);
}

std::expected<std::vector<TableCell>, json::JsonDecodeError> read_table_cells_json(std::string_view text) {
  return json::decode_text<std::vector<TableCell>>(text);
}

void write_source_bounds_json(std::string& out, const SourceBounds& bounds) { json::encode_into(out, bounds); }

void write_table_structure_json(std::string& out, const TableStructure& table) { json::encode_into(out, table); }

}  // namespace tamrel::document_canonical
