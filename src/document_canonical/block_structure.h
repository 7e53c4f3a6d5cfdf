// Block structure: what an adapter that reads a structured source keeps of that structure on a
// canonical block — the extractor's node number, the block's box in extractor space, links to
// other nodes and, on table blocks, the table as rows, columns and cells — with the checks of
// those records and the table's text projection (the plain text a table block carries).
//
// JSON: SourceBounds {"x0","y0","x1","y1"}; TableCell {"row","column","rowSpan","columnSpan",
// "header","text","bounds"}; TableStructure {"rows","columns","cells","columnHeaders"}; absent
// values written as null, floats in their shortest exact form. The readers take these objects
// or, as the record codec allows, arrays of the values in key order.
// Pure; any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "base/json/json.h"
#include "document_canonical/block_role.h"

namespace tamrel::document_canonical {

struct SourceBounds {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  friend bool operator==(const SourceBounds&, const SourceBounds&) = default;
};

enum class StructuralLinkKind : std::uint8_t {
  Footnote,
  Citation,
  InternalLink,
  Caption,
  Label,
  Contents,
  CrossReference,
};

// "footnote", "citation", "internal_link", "caption", "label", "contents", "cross_reference".
std::string_view structural_link_kind_word(StructuralLinkKind kind);

struct StructuralLink {
  std::uint32_t target_node = 0;  // an extractor-local node number, not a block index
  StructuralLinkKind kind = StructuralLinkKind::Footnote;
  friend bool operator==(const StructuralLink&, const StructuralLink&) = default;
};

struct TableCell {
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  std::uint64_t row_span = 1;
  std::uint64_t column_span = 1;
  bool header = false;
  std::string text;
  std::optional<SourceBounds> bounds;
  friend bool operator==(const TableCell&, const TableCell&) = default;
};

struct TableStructure {
  std::uint64_t rows = 0;
  std::uint64_t columns = 0;
  std::vector<TableCell> cells;
  std::optional<std::vector<std::string>> column_headers;
  friend bool operator==(const TableStructure&, const TableStructure&) = default;
};

struct BlockStructure {
  std::uint32_t version = 1;
  std::optional<std::uint32_t> source_node;
  std::optional<SourceBounds> extractor_bounds;
  std::vector<StructuralLink> links;
  std::optional<TableStructure> table;
  friend bool operator==(const BlockStructure&, const BlockStructure&) = default;
};

// Finite coordinates with x0 <= x1 and y0 <= y1.
Result<void> validate_source_bounds(const SourceBounds& bounds);

// Version 1, node numbers below 1,000,000, at most 128 links without repeated (target, kind)
// pairs and only with a source node, and a table only on a table block.
Result<void> validate_block_structure(const BlockStructure& structure, CanonicalBlockRole role);

// At most 100,000 rows, columns, positions (rows × columns) and cells; spans inside the table
// (checked without wrapping) and not overlapping; cell texts by the text rule; headers one per
// column; at most 250,000 characters of cell and header text together. The occupancy grid is
// only allocated once the table has passed its cell budget.
Result<void> validate_structured_table(const TableStructure& table);

// The table's text projection: each cell's trimmed text at its top-left position, the positions
// of a row joined by tab, rows joined by line feed, the whole trimmed; at most 250,000
// characters. Headers are not part of it.
Result<std::string> check_table_text_budget(const TableStructure& table);

std::expected<SourceBounds, json::JsonDecodeError> read_source_bounds_json(std::string_view text);
std::expected<TableStructure, json::JsonDecodeError> read_table_structure_json(std::string_view text);
std::expected<std::vector<TableCell>, json::JsonDecodeError> read_table_cells_json(std::string_view text);
void write_source_bounds_json(std::string& out, const SourceBounds& bounds);
void write_table_structure_json(std::string& out, const TableStructure& table);

constexpr auto describe_json(json::For<SourceBounds>) {
  return json::record<SourceBounds>("SourceBounds", json::required("x0", &SourceBounds::x0),
                                    json::required("y0", &SourceBounds::y0), json::required("x1", &SourceBounds::x1),
                                    json::required("y1", &SourceBounds::y1));
}

constexpr auto describe_json(json::For<TableCell>) {
  return json::record<TableCell>("TableCell", json::required<json::Usize>("row", &TableCell::row),
                                 json::required<json::Usize>("column", &TableCell::column),
                                 json::required<json::Usize>("rowSpan", &TableCell::row_span),
                                 json::required<json::Usize>("columnSpan", &TableCell::column_span),
                                 json::required("header", &TableCell::header), json::required("text", &TableCell::text),
                                 json::optional("bounds", &TableCell::bounds));
}

constexpr auto describe_json(json::For<TableStructure>) {
  return json::record<TableStructure>("TableStructure", json::required<json::Usize>("rows", &TableStructure::rows),
                                      json::required<json::Usize>("columns", &TableStructure::columns),
                                      json::required("cells", &TableStructure::cells),
                                      json::optional("columnHeaders", &TableStructure::column_headers));
}

}  // namespace tamrel::document_canonical
