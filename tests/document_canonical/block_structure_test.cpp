// Block structure and structured tables: the structure checks, the table budget and spans, the
// text projection, and the JSON forms of bounds, cells and tables.
#include "document_canonical/block_structure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace tamrel::document_canonical {
namespace {

constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();

TableCell cell(std::uint64_t row, std::uint64_t column, std::uint64_t row_span = 1, std::uint64_t column_span = 1,
               std::string text = "x") {
  return TableCell{row, column, row_span, column_span, false, std::move(text), std::nullopt};
}

std::string message_of(const Result<void>& result) { return result ? "" : result.error().message; }

TEST(BlockStructure, TableProjectionTrimsCellsAndTheWhole) {
  TableStructure table;
  table.rows = 2;
  table.columns = 2;
  table.cells = {cell(0, 0, 1, 1, "a"), cell(1, 1, 1, 1, " b ")};
  EXPECT_EQ(check_table_text_budget(table), "a\t\n\tb");

  // A last row that is empty loses its line feed and tabs; spanned positions stay empty.
  TableStructure spanned;
  spanned.rows = 3;
  spanned.columns = 3;
  spanned.cells = {cell(0, 0, 1, 2, "wide"), cell(0, 2, 2, 1, "tall"), cell(1, 0, 1, 1, "c")};
  EXPECT_EQ(check_table_text_budget(spanned), "wide\t\ttall\nc");

  TableStructure empty;
  EXPECT_EQ(check_table_text_budget(empty), "");
  empty.rows = 5;
  EXPECT_EQ(check_table_text_budget(empty), "");
}

TEST(BlockStructure, TableBudgetSpansAndOverlaps) {
  struct Case {
    std::string name;
    TableStructure table;
    std::string_view message;
  };
  const std::string_view budget = "The structured table exceeds its cell budget.";
  const std::string_view span = "A table cell has an invalid span.";
  const std::string_view overlap = "Overlapping table cells are ambiguous.";
  std::vector<Case> cases = {
      {"400 by 300 without cells", TableStructure{400, 300, {}, std::nullopt}, budget},
      {"100000 by 100000", TableStructure{100'000, 100'000, {}, std::nullopt}, budget},
      {"columns near the limit", TableStructure{1, u64_max, {}, std::nullopt}, budget},
      {"100001 cells", TableStructure{1000, 100, std::vector<TableCell>(100'001, cell(0, 0)), std::nullopt}, budget},
      {"row span wraps", TableStructure{2, 2, {cell(1, 0, u64_max, 1)}, std::nullopt}, span},
      {"column span wraps", TableStructure{2, 2, {cell(0, 1, 1, u64_max)}, std::nullopt}, span},
      {"row span 2 at the last row", TableStructure{2, 2, {cell(1, 0, 2, 1)}, std::nullopt}, span},
      {"column span 0", TableStructure{2, 2, {cell(0, 0, 1, 0)}, std::nullopt}, span},
      {"row beyond the table", TableStructure{2, 2, {cell(u64_max, 0)}, std::nullopt}, span},
      {"a cell in an empty table", TableStructure{0, 0, {cell(0, 0)}, std::nullopt}, span},
      {"two cells at 0,0", TableStructure{2, 2, {cell(0, 0), cell(0, 0)}, std::nullopt}, overlap},
      {"a span covers a cell", TableStructure{2, 2, {cell(0, 0, 1, 2), cell(0, 1)}, std::nullopt}, overlap},
      {"three headers for two columns", TableStructure{2, 2, {}, std::vector<std::string>{"a", "b", "c"}},
       "Table headers do not match its columns."},
      {"cell text with CR", TableStructure{1, 1, {cell(0, 0, 1, 1, "a\rb")}, std::nullopt},
       "A canonical document text field is empty, oversized, or contains invalid controls."},
      {"cell and header text over budget",
       TableStructure{1,
                      2,
                      {cell(0, 0, 1, 1, std::string(150'000, 'a'))},
                      std::vector<std::string>{std::string(100'001, 'h'), ""}},
       "The structured table exceeds its text budget."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = validate_structured_table(c.table);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, "invalid_canonical_document");
    EXPECT_EQ(result.error().message, c.message);
  }
  // Exactly at the budgets passes.
  EXPECT_TRUE(validate_structured_table(TableStructure{100'000, 1, {}, std::nullopt}).has_value());
  EXPECT_TRUE(validate_structured_table(
                  TableStructure{1, 1, {cell(0, 0, 1, 1, std::string(250'000, 'a'))}, std::vector<std::string>{""}})
                  .has_value());
  EXPECT_TRUE(validate_structured_table(TableStructure{2, 2, {cell(0, 0, 2, 2)}, std::nullopt}).has_value());
}

TEST(BlockStructure, StructureChecksInOrder) {
  BlockStructure structure;
  structure.source_node = 7;
  structure.links = {StructuralLink{7, StructuralLinkKind::Caption}, StructuralLink{7, StructuralLinkKind::Label}};
  EXPECT_EQ(message_of(validate_block_structure(structure, CanonicalBlockRole::Paragraph)), "");

  struct Case {
    std::string name;
    BlockStructure structure;
    CanonicalBlockRole role;
    std::string_view message;
  };
  BlockStructure repeated = structure;
  repeated.links.push_back(StructuralLink{7, StructuralLinkKind::Caption});
  BlockStructure unnumbered;
  unnumbered.links = {StructuralLink{3, StructuralLinkKind::Footnote}};
  BlockStructure far_target = structure;
  far_target.links = {StructuralLink{1'000'000, StructuralLinkKind::Citation}};
  BlockStructure many = structure;
  many.links.clear();
  for (std::uint32_t i = 0; i < 129; ++i) many.links.push_back(StructuralLink{i, StructuralLinkKind::Contents});
  BlockStructure version_2;
  version_2.version = 2;
  BlockStructure big_node;
  big_node.source_node = 1'000'000;
  BlockStructure reversed_bounds;
  reversed_bounds.extractor_bounds = SourceBounds{5, 0, 4, 1};
  BlockStructure nan_bounds;
  nan_bounds.extractor_bounds = SourceBounds{0, std::numeric_limits<double>::quiet_NaN(), 1, 1};
  BlockStructure table;
  table.table = TableStructure{1, 1, {cell(0, 0)}, std::nullopt};
  BlockStructure bad_table = table;
  bad_table.table->cells.push_back(cell(0, 0));

  const std::vector<Case> cases = {
      {"version 2", version_2, CanonicalBlockRole::Paragraph, "Unsupported canonical block structure."},
      {"node 1000000", big_node, CanonicalBlockRole::Paragraph, "Unsupported canonical block structure."},
      {"x0 above x1", reversed_bounds, CanonicalBlockRole::Paragraph, "Invalid extractor-space geometry."},
      {"NaN bound", nan_bounds, CanonicalBlockRole::Paragraph, "Invalid extractor-space geometry."},
      {"129 links", many, CanonicalBlockRole::Paragraph, "Too many canonical structural links."},
      {"link without source node", unnumbered, CanonicalBlockRole::Paragraph, "Invalid canonical structural link."},
      {"link target 1000000", far_target, CanonicalBlockRole::Paragraph, "Invalid canonical structural link."},
      {"repeated link", repeated, CanonicalBlockRole::Paragraph, "Invalid canonical structural link."},
      {"table on a paragraph", table, CanonicalBlockRole::Paragraph, "Table structure belongs to a table block."},
      {"overlapping table", bad_table, CanonicalBlockRole::Table, "Overlapping table cells are ambiguous."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(message_of(validate_block_structure(c.structure, c.role)), c.message);
  }
  EXPECT_EQ(message_of(validate_block_structure(table, CanonicalBlockRole::Table)), "");
  EXPECT_TRUE(validate_source_bounds(SourceBounds{3, 3, 3, 3}).has_value());
}

TEST(BlockStructure, TableJsonObjectAndArrayForms) {
  const std::string written =
      R"({"rows":1,"columns":1,"cells":[{"row":0,"column":0,"rowSpan":1,"columnSpan":1,"header":false,"text":"a","bounds":null}],"columnHeaders":null})";
  TableStructure table{1, 1, {cell(0, 0, 1, 1, "a")}, std::nullopt};
  std::string out;
  write_table_structure_json(out, table);
  EXPECT_EQ(out, written);
  EXPECT_EQ(read_table_structure_json(written), table);
  EXPECT_EQ(read_table_structure_json(R"([1,1,[[0,0,1,1,false,"a",null]],null])"), table);

  table.cells[0].bounds = SourceBounds{0, 0.5, 2, 1e21};
  table.column_headers = std::vector<std::string>{"H"};
  out.clear();
  write_table_structure_json(out, table);
  EXPECT_EQ(
      out,
      R"({"rows":1,"columns":1,"cells":[{"row":0,"column":0,"rowSpan":1,"columnSpan":1,"header":false,"text":"a","bounds":{"x0":0.0,"y0":0.5,"x1":2.0,"y1":1e21}}],"columnHeaders":["H"]})");
  EXPECT_EQ(read_table_structure_json(out), table);

  EXPECT_EQ(read_table_cells_json(R"([{"row":2,"column":1,"rowSpan":1,"columnSpan":3,"header":true,"text":"t"}])"),
            (std::vector<TableCell>{TableCell{2, 1, 1, 3, true, "t", std::nullopt}}));
  EXPECT_EQ(read_source_bounds_json(R"({"x0":1,"y0":2,"x1":3,"y1":4})"), (SourceBounds{1, 2, 3, 4}));

  for (const std::string_view refused :
       {R"({"columns":1,"cells":[],"columnHeaders":null})", R"({"rows":-1,"columns":1,"cells":[]})",
        R"({"rows":1,"columns":1,"cells":[{"row":0,"column":0,"rowSpan":1,"columnSpan":1,"header":0,"text":"a"}]})",
        R"({"rows":1,"columns":1,"cells":[],"extra":1})", R"("table")"}) {
    SCOPED_TRACE(std::string(refused));
    EXPECT_FALSE(read_table_structure_json(refused).has_value());
  }
}

}  // namespace
}  // namespace tamrel::document_canonical
