// Shadow tables, the conversion of PDF elements into bounded semantic records, and their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "pdf_backend/elements/semantic_elements.h"

namespace tamrel::pdf {
namespace {

PdfElement paragraph(std::uint32_t page, std::string text) {
  PdfElement e;
  e.kind = PdfElementKind::paragraph;
  e.page_index = page;
  e.text = std::move(text);
  return e;
}

PdfElement table(std::uint32_t page, std::vector<std::vector<std::string>> rows) {
  PdfElement e;
  e.kind = PdfElementKind::table;
  e.page_index = page;
  e.rows = std::move(rows);
  return e;
}

TEST(SemanticElements, FindsTablesThatOnlyRepeatTheirPage) {
  std::vector<std::vector<std::string>> rows;
  std::string page_text;
  for (int r = 0; r < 5; ++r) {
    const std::string a = "first long cell of row " + std::to_string(r);
    const std::string b = "second long cell of row " + std::to_string(r);
    rows.push_back({a, b});
    page_text += a + "   " + b + "\n";
  }
  const std::vector<PdfElement> elements = {paragraph(0, page_text), table(0, rows), table(1, rows),
                                            paragraph(1, "something else entirely")};
  std::set<std::uint64_t> shadows;
  find_shadow_tables(elements, 10, elements, shadows);
  EXPECT_EQ(shadows, (std::set<std::uint64_t>{11}));

  std::set<std::uint64_t> none;
  const std::vector<PdfElement> no_tables = {paragraph(0, page_text)};
  find_shadow_tables(no_tables, 0, elements, none);
  EXPECT_TRUE(none.empty());
}

TEST(SemanticElements, ConvertsWithBoundsAndSanitisedNumbers) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  PdfElement odd = paragraph(0, "text");
  odd.kind = PdfElementKind::title;
  odd.box = {kInfinity, -5, kNaN, -3};
  odd.confidence = 1.7;
  odd.font_size = kInfinity;
  odd.parent_heading = "\x01\x02  \t";
  odd.font_name = std::string(600, 'f');
  for (int i = 0; i < 40; ++i) odd.heading_path.push_back(i < 32 ? "" : "late");
  odd.bold = true;

  PdfElement long_heading = paragraph(3, "body");
  long_heading.parent_heading = std::string(999, 'h') + "  x" + std::string(1000, 'y');
  long_heading.heading_path = {" Part one ", "\x07", "Part two"};
  long_heading.font_size = 11;
  long_heading.confidence = -0.5;
  long_heading.box = {1, 2, 3, 4};

  PdfElement kv;
  kv.kind = PdfElementKind::key_value;
  kv.key = "Name";
  kv.value = "Value";
  kv.confidence = kNaN;

  std::vector<PdfSemanticElement> out = {PdfSemanticElement{}};
  convert_pdf_elements(std::vector{odd, long_heading, kv}, 17, out);
  ASSERT_EQ(out.size(), 4u);
  const PdfSemanticElement& a = out[1];
  EXPECT_EQ(a.element_type, "title");
  EXPECT_EQ(a.element_index, 17u);
  EXPECT_EQ(a.page_number, 1u);
  EXPECT_EQ(a.bbox_x, 0);
  EXPECT_EQ(a.bbox_y, -5);
  EXPECT_EQ(a.bbox_width, 0);
  EXPECT_EQ(a.bbox_height, 0);
  EXPECT_EQ(a.confidence, 1);
  EXPECT_FALSE(a.font_size.has_value());
  EXPECT_FALSE(a.parent_heading.has_value());
  EXPECT_EQ(a.font_name, std::string(500, 'f'));
  EXPECT_TRUE(a.heading_path.empty());
  EXPECT_TRUE(a.is_bold);

  const PdfSemanticElement& b = out[2];
  EXPECT_EQ(b.element_index, 18u);
  EXPECT_EQ(b.page_number, 4u);
  EXPECT_EQ(b.parent_heading, std::string(999, 'h'));
  EXPECT_EQ(b.heading_path, (std::vector<std::string>{"Part one", "Part two"}));
  EXPECT_EQ(b.font_size, 11);
  EXPECT_EQ(b.confidence, 0);
  EXPECT_EQ((std::vector{b.bbox_x, b.bbox_y, b.bbox_width, b.bbox_height}), (std::vector<double>{1, 2, 3, 4}));

  EXPECT_EQ(out[3].element_type, "key_value");
  EXPECT_EQ(out[3].text, "Name: Value");
  EXPECT_EQ(out[3].confidence, 0);
}

TEST(SemanticElements, OrdersByPageThenIndexThenRoleWord) {
  auto record = [](std::uint64_t page, std::uint64_t index, std::string type) {
    PdfSemanticElement r;
    r.page_number = page;
    r.element_index = index;
    r.element_type = std::move(type);
    return r;
  };
  std::vector<PdfSemanticElement> records = {record(2, 0, "title"), record(1, 5, "title"), record(1, 5, "paragraph"),
                                             record(1, 2, "table")};
  std::stable_sort(records.begin(), records.end(), compare_pdf_semantic_elements);
  EXPECT_EQ(records[0], record(1, 2, "table"));
  EXPECT_EQ(records[1], record(1, 5, "paragraph"));
  EXPECT_EQ(records[2], record(1, 5, "title"));
  EXPECT_EQ(records[3], record(2, 0, "title"));
}

}  // namespace
}  // namespace tamrel::pdf
