// Element construction: identifiers, the text classifier, and the element list built from a
// result's three sources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane/extraction/transform/content.h"
#include "morvane/extraction/transform/element_lines.h"
#include "morvane/extraction/transform/elements.h"
#include "morvane/types/internal_builder.h"

namespace morvane {
namespace {

using Kind = InternalElementKind;

struct Expected {
  ElementType type;
  std::string text;
  AttributeMap additional = {};
};

void expect_elements(const std::vector<Element>& actual, const std::vector<Expected>& expected,
                     const std::string& context) {
  ASSERT_EQ(actual.size(), expected.size()) << context;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].element_type, expected[i].type) << context << " #" << i;
    EXPECT_EQ(actual[i].text, expected[i].text) << context << " #" << i;
    EXPECT_EQ(actual[i].metadata.additional, expected[i].additional) << context << " #" << i;
    EXPECT_EQ(actual[i].metadata.element_index, i) << context;
  }
}

std::vector<Element> classify(std::string_view text) {
  std::vector<Element> list;
  elements_from_text(list, text, 1, std::nullopt);
  return list;
}

AttributeMap item(std::string indent, std::string type) {
  return {{"indent_level", std::move(indent)}, {"list_type", std::move(type)}};
}

TEST(MorvaneElements, GeneratedIds) {
  EXPECT_EQ(generate_element_id(ElementType::NarrativeText, "abc", 1).text(),
            "elem-f0a84fe3b835696e");
  EXPECT_EQ(generate_element_id(ElementType::NarrativeText, "abc", std::nullopt).text(),
            "elem-f0a84fe3b835696e");
  EXPECT_NE(generate_element_id(ElementType::NarrativeText, "abc", 2).text(),
            "elem-f0a84fe3b835696e");
  EXPECT_NE(generate_element_id(ElementType::Title, "abc", 1).text(), "elem-f0a84fe3b835696e");
  const std::string long_id(40, 'x');  // longer than the inline storage
  EXPECT_EQ(ElementId::create(long_id)->text(), long_id);
  EXPECT_FALSE(ElementId::create(""));
  EXPECT_EQ(ElementId::create("").error().to_string(), "Validation error: ElementId cannot be empty");
}

TEST(MorvaneElements, ListLines) {
  struct Case {
    std::string text;
    std::vector<Expected> elements;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"  \n \t\n", {}},
      {"-\n* star\n\xE2\x80\xA2 dot", {{ElementType::ListItem, "-", item("0", "Bullet")},
                                        {ElementType::ListItem, "* star", item("0", "Bullet")},
                                        {ElementType::ListItem, "\xE2\x80\xA2 dot", item("0", "Bullet")}}},
      {"12. lower case", {{ElementType::ListItem, "12. lower case", item("0", "Numbered")}}},
      {"a. letter\nB. Letter", {{ElementType::ListItem, "a. letter", item("0", "Lettered")},
                                {ElementType::ListItem, "B. Letter", item("0", "Lettered")}}},
      {"      indented text", {{ElementType::ListItem, "indented text", item("3", "Indented")}}},
      {"  - two\n    - four\n\t- tab",
       {{ElementType::ListItem, "- two", item("1", "Bullet")},
        {ElementType::ListItem, "- four", item("2", "Bullet")},
        {ElementType::ListItem, "- tab", item("0", "Bullet")}}},
      // Not list lines: three digits, a decimal number, an abbreviation, a rule.
      {"123. no", {{ElementType::NarrativeText, "123. no"}}},
      {"1.5 metres", {{ElementType::NarrativeText, "1.5 metres"}}},
      {"e.g. this", {{ElementType::NarrativeText, "e.g. this"}}},
      {"---", {{ElementType::NarrativeText, "---"}}},
      // A capitalised number line alone in its block is a heading; with a second list-like line
      // in the block both are list items.
      {"1. Introduction", {{ElementType::Heading, "1. Introduction", {{"heading_level", "1"}}}}},
      {"1. Introduction\n2. Methods", {{ElementType::ListItem, "1. Introduction", item("0", "Numbered")},
                                       {ElementType::ListItem, "2. Methods", item("0", "Numbered")}}},
      {"1. \xC3\x9C" "ber\n- x", {{ElementType::ListItem, "1. \xC3\x9C" "ber", item("0", "Numbered")},
                                  {ElementType::ListItem, "- x", item("0", "Bullet")}}},
      {"1. Alone\n\n- other block", {{ElementType::Heading, "1. Alone", {{"heading_level", "1"}}},
                                     {ElementType::ListItem, "- other block", item("0", "Bullet")}}},
      // The block search looks for "\n\n" in the raw text, so CR LF CR LF does not end a block.
      {"1. Alone\r\n\r\n- same block", {{ElementType::ListItem, "1. Alone", item("0", "Numbered")},
                                         {ElementType::ListItem, "- same block", item("0", "Bullet")}}},
      // Text between list lines lands between the items.
      {"- a\nPlain text\n\n## Sub\n- b",
       {{ElementType::ListItem, "- a", item("0", "Bullet")},
        {ElementType::NarrativeText, "Plain text"},
        {ElementType::Heading, "Sub", {{"heading_level", "2"}}},
        {ElementType::ListItem, "- b", item("0", "Bullet")}}},
  };
  for (const auto& c : cases) expect_elements(classify(c.text), c.elements, c.text);
}

TEST(MorvaneElements, Blocks) {
  struct Case {
    std::string text;
    std::vector<Expected> elements;
  };
  const std::vector<Case> cases = {
      {"# Word", {{ElementType::Title, "Word", {{"heading_level", "1"}}}}},
      {"###\tThree  ", {{ElementType::Heading, "Three", {{"heading_level", "3"}}}}},
      {"####### Seven", {{ElementType::NarrativeText, "####### Seven"}}},
      {"#Word", {{ElementType::NarrativeText, "#Word"}}},
      {"[Image: a cat]", {{ElementType::Image, "[Image: a cat]", {{"image_description", "a cat"}}}}},
      {"[Image: ]", {{ElementType::Image, "[Image: ]", {{"image_description", ""}}}}},
      {"[Image:]", {{ElementType::NarrativeText, "[Image:]"}}},
      {"2. Results", {{ElementType::Heading, "2. Results", {{"heading_level", "1"}}}}},
      // Only "\n\n" separates blocks; a line of spaces does not.
      {"one\n  \ntwo", {{ElementType::NarrativeText, "one\n  \ntwo"}}},
      {"one\r\n\r\ntwo", {{ElementType::NarrativeText, "one"}, {ElementType::NarrativeText, "two"}}},
      {"a\n# not heading", {{ElementType::NarrativeText, "a\n# not heading"}}},
  };
  for (const auto& c : cases) {
    std::vector<Element> list;
    elements_from_blocks(list, c.text, 1, std::nullopt);
    expect_elements(list, c.elements, c.text);
  }
  std::vector<Element> narrative;
  emit_narrative_blocks(narrative, "# a\n\n\n\nb", 2, "Doc");
  expect_elements(narrative, {{ElementType::NarrativeText, "# a"}, {ElementType::NarrativeText, "b"}},
                  "narrative");
  EXPECT_EQ(narrative[1].metadata.filename, "Doc");
  EXPECT_EQ(narrative[1].metadata.page_number, 2U);
}

TEST(MorvaneElements, EqualElementsShareIds) {
  const auto list = classify("same\n\nsame");
  ASSERT_EQ(list.size(), 2U);
  EXPECT_EQ(list[0].element_id, list[1].element_id);
  EXPECT_EQ(list[0].element_id, generate_element_id(ElementType::NarrativeText, "same", 1));
}

TEST(MorvaneElements, ElementLinesEscapeTheirColumns) {
  std::vector<Element> list;
  append_element(list, ElementType::Image, "a\\b\tc\nd", std::nullopt, std::nullopt,
                 std::nullopt, {{"k", "v\t1"}, {"a", "x"}});
  append_element(list, ElementType::NarrativeText, "plain", 3, std::nullopt);
  std::string out;
  for (const auto& element : list) append_element_line(out, element);
  const std::string first_id(list[0].element_id.text());
  const std::string second_id(list[1].element_id.text());
  EXPECT_EQ(out, "image\t" + first_id + "\t-\ta\\\\b\\tc\\nd\ta=x;k=v\\t1\n" +
                     "narrative_text\t" + second_id + "\t3\tplain\t-\n");
}

TEST(MorvaneElements, FromInternalDocument) {
  InternalDocumentBuilder builder("md");
  builder.push_heading(1, "Top", 1);
  builder.push_heading(2, "Sub", 1);
  builder.push_list_start(false);
  builder.push_element(ElementKind::of(Kind::ListItem), "item", 1, BoundingBox{1, 2, 3, 4}, {},
                       AttributeMap{{"list_marker", "-"},
                                    {std::string(kSuppressImageOcrRenderKey), ""}},
                       std::nullopt);
  builder.push_list_end();
  builder.push_quote_start();
  builder.push_element(ElementKind::of(Kind::Paragraph), "quoted", 2, std::nullopt, {},
                       std::nullopt, std::nullopt);
  builder.push_quote_end();
  builder.push_element(ElementKind::of(Kind::Paragraph), "  \n ", 2, std::nullopt, {},
                       std::nullopt, std::nullopt);
  builder.push_page_break();
  builder.push_table({{"", "", "a"}, {"b", "c"}}, 2);
  builder.push_table({}, 2);  // no cells: empty text, dropped
  builder.push_element(ElementKind::table(42), "fallback table", 2, std::nullopt, {},
                       std::nullopt, std::nullopt);
  ExtractedImage png;
  png.format = "png";
  builder.push_image("ignored", png, 3);
  builder.push_element(ElementKind::image(kNoImageIndex), "no image", 3, std::nullopt, {},
                       std::nullopt, std::nullopt);
  builder.push_code_block("x", std::nullopt);
  builder.push_formula("y", std::nullopt);
  builder.push_footnote_definition("note", "n", std::nullopt);

  ExtractedDocument result;
  result.metadata.title = "Report";
  result.content = "ignored content";
  result.pages = std::vector<PageContent>{PageContent{}};
  result.internal_document = build_internal_document(std::move(builder));
  const auto list = build_element_list(result);
  expect_elements(list,
                  {{ElementType::Title, "Top"},
                   {ElementType::Heading, "Sub"},
                   {ElementType::ListItem, "item", {{"list_marker", "-"}}},
                   {ElementType::NarrativeText, "quoted"},
                   {ElementType::PageBreak, ""},
                   {ElementType::Table, "a\nb\tc"},
                   {ElementType::Table, "fallback table"},
                   {ElementType::Image, "Image: png (0x0)"},
                   {ElementType::Image, "no image"},
                   {ElementType::CodeBlock, "x"},
                   {ElementType::Formula, "y"},
                   {ElementType::NarrativeText, "note"}},
                  "internal");
  EXPECT_EQ(list[2].metadata.coordinates, (BoundingBox{1, 2, 3, 4}));
  EXPECT_EQ(list[2].metadata.page_number, 1U);
  EXPECT_EQ(list[4].metadata.page_number, std::nullopt);
  EXPECT_EQ(list[0].metadata.filename, "Report");
}

TEST(MorvaneElements, FromDocumentContent) {
  ExtractedDocument result;
  result.content = "Para one.\n\n- item";
  result.tables.push_back(Table{{{"h1", "h2"}, {"v1", "v2"}}, "", 7, {}, {}, {}});
  result.tables.push_back(Table{});
  ExtractedImage png;
  png.format = "png";
  ExtractedImage jpeg;
  jpeg.format = "jpeg";
  jpeg.width = 640;
  jpeg.height = 480;
  jpeg.page_number = 4;
  result.images = std::vector<ExtractedImage>{png, jpeg};
  const auto list = build_element_list(result);
  expect_elements(list,
                  {{ElementType::NarrativeText, "Para one."},
                   {ElementType::ListItem, "- item", item("0", "Bullet")},
                   {ElementType::Table, "h1\th2\nv1\tv2"},
                   {ElementType::Table, ""},
                   {ElementType::Image, "Image: png (0x0)", {{"format", "png"}}},
                   {ElementType::Image, "Image: jpeg (640x480)",
                    {{"format", "jpeg"}, {"width", "640"}, {"height", "480"}}}},
                  "content");
  EXPECT_EQ(list[2].metadata.page_number, 1U) << "tables take page 1 whatever their own page";
  EXPECT_EQ(list[4].metadata.page_number, 1U);
  EXPECT_EQ(list[5].metadata.page_number, 4U);
}

TEST(MorvaneElements, FromPages) {
  auto table = std::make_shared<const Table>(Table{{{"a", "b"}}, "", 1, {}, {}, {}});
  ExtractedImage png;
  png.format = "png";
  png.width = 10;
  ExtractedDocument result;
  result.images = std::vector<ExtractedImage>{png};

  PageContent first;
  first.page_number = 1;
  first.content = "First page.";
  first.tables = {table};
  first.image_indices = {0, 5};
  PageContent second;
  second.page_number = 2;
  second.content = "not used: the hierarchy had narrative";
  second.hierarchy = PageHierarchy{2, {HierarchicalBlock{"Heading", 12.0F, "h1", std::array<float, 4>{1, 2, 3, 4}},
                                       HierarchicalBlock{"Body", 10.5F, "p", std::nullopt},
                                       HierarchicalBlock{"  ", 9.0F, "p", std::nullopt}}};
  PageContent third;
  third.page_number = 3;
  third.content = "Third.";
  third.hierarchy = PageHierarchy{1, {HierarchicalBlock{"Only heading", 0.1F, "h3", std::nullopt}}};
  result.pages = std::vector<PageContent>{first, second, third};

  const auto list = build_element_list(result);
  expect_elements(list,
                  {{ElementType::Table, "a\tb"},
                   {ElementType::Image, "Image: png (10x0)",
                    {{"format", "png"}, {"width", "10"}, {"image_index", "0"}}},
                   {ElementType::NarrativeText, "First page."},
                   {ElementType::PageBreak, "--- PAGE BREAK (page 1 \u2192 2) ---"},
                   {ElementType::Title, "Heading",
                    {{"level", "h1"}, {"font_size", "12"}, {"heading_level", "1"}}},
                   {ElementType::NarrativeText, "Body", {{"font_size", "10.5"}}},
                   {ElementType::PageBreak, "--- PAGE BREAK (page 2 \u2192 3) ---"},
                   {ElementType::Heading, "Only heading",
                    {{"level", "h3"}, {"font_size", "0.1"}, {"heading_level", "3"}}},
                   {ElementType::NarrativeText, "Third."}},
                  "pages");
  EXPECT_EQ(list[4].metadata.coordinates, (BoundingBox{1, 2, 3, 4}));
  EXPECT_EQ(list[3].metadata.page_number, 1U);
}

TEST(MorvaneElements, TableTextAndFontSizes) {
  EXPECT_EQ(table_to_text(Table{{{"", "", "x"}, {"y", ""}}, "", 0, {}, {}, {}}), "x\ny");
  EXPECT_EQ(table_to_text(Table{}), "");
  const std::vector<std::pair<float, std::string>> sizes = {
      {12.0F, "12"}, {10.5F, "10.5"}, {0.1F, "0.1"}, {1e-7F, "0.0000001"}, {3.3333333F, "3.3333333"}};
  for (const auto& [size, text] : sizes) EXPECT_EQ(format_font_size(size), text);
}

}  // namespace
}  // namespace morvane
