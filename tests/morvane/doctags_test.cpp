// The DocTags reader and the doctags extractor: vocabulary, locations, pages, lists, headings,
// code, OTSL tables, captions, and markup that is malformed or hostile.
#include <gtest/gtest.h>

#include "morvane/extraction/doctags/doctags_reader.h"
#include "morvane/extractors/doctags.h"
#include "morvane/types/internal_builder.h"

#include "test_support.h"

namespace morvane {
namespace {

using Kind = InternalElementKind;

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out.append(piece);
  return out;
}

// The reading with the standard limits, for input that stays within them.
InternalDocument read_doctags(std::string_view text) {
  Result<InternalDocument> document = parse_doctags(text);
  EXPECT_TRUE(document.has_value()) << document.error().to_string();
  return document ? std::move(*document) : internal_document_new("doctags");
}

struct Shape {
  Kind kind;
  std::string text;
  std::optional<std::uint32_t> page;
  std::uint16_t depth = 0;

  friend bool operator==(const Shape&, const Shape&) = default;
};

std::ostream& operator<<(std::ostream& out, const Shape& shape) {
  return out << internal_element_kind_name(shape.kind) << " '" << shape.text << "' page "
             << (shape.page ? std::to_string(*shape.page) : "-") << " depth " << shape.depth;
}

std::vector<Shape> shapes(const InternalDocument& document) {
  std::vector<Shape> out;
  for (const auto& element : document.elements) {
    out.push_back(Shape{element.kind.code, element.text, element.page, element.depth});
  }
  return out;
}

TEST(MorvaneDocTags, EmptyInputHasOnePageAndNothingElse) {
  const InternalDocument document = read_doctags("");
  EXPECT_TRUE(document.elements.empty());
  EXPECT_EQ(document.source_format, "doctags");
  EXPECT_EQ(document.mime_type, "text/vnd.docling.doctags");
  ASSERT_TRUE(document.metadata.pages);
  EXPECT_EQ(document.metadata.pages->total_count, 1U);
  ASSERT_TRUE(document.metadata.pages->pages);
  ASSERT_EQ(document.metadata.pages->pages->size(), 1U);
  const PageInfo& page = document.metadata.pages->pages->front();
  EXPECT_EQ(page.number, 1U);
  EXPECT_EQ(page.dimensions, (PageDimensions{500.0, 500.0}));
  EXPECT_EQ(page.has_vector_graphics, false);
}

TEST(MorvaneDocTags, ElementsPagesAndStrayText) {
  struct Case {
    std::string input;
    std::vector<Shape> elements;
    bool warned;
  };
  const std::vector<Case> cases = {
      {"<doctag><text>Hello</text></doctag>", {{Kind::Paragraph, "Hello", 1}}, false},
      {"Hello<text>World</text> again", 
       {{Kind::Paragraph, "Hello", 1}, {Kind::Paragraph, "World", 1}, {Kind::Paragraph, "again", 1}},
       true},
      {"<text>a<nl>b</text>", {{Kind::Paragraph, "ab", 1}}, false},
      {"<text>x <b>bold</b> y</text>", {{Kind::Paragraph, "x <b>bold</b> y", 1}}, false},
      {"a < b", {{Kind::Paragraph, "a < b", 1}}, true},
      {"<text>abc", {{Kind::Paragraph, "abc", 1}}, false},
      {"<title>T</title><page_break><text>a</text><page_break><text>b</text>",
       {{Kind::Title, "T", 1},
        {Kind::PageBreak, "", std::nullopt},
        {Kind::Paragraph, "a", 2},
        {Kind::PageBreak, "", std::nullopt},
        {Kind::Paragraph, "b", 3}},
       false},
      {"<unordered_list><list_item>a</list_item><ordered_list><list_item>b</list_item>"
       "</ordered_list></unordered_list>",
       {{Kind::ListStart, "", std::nullopt, 0},
        {Kind::ListItem, "a", 1, 1},
        {Kind::ListStart, "", std::nullopt, 1},
        {Kind::ListItem, "b", 1, 2},
        {Kind::ListEnd, "", std::nullopt, 1},
        {Kind::ListEnd, "", std::nullopt, 0}},
       false},
      {"</ordered_list>", {{Kind::ListEnd, "", std::nullopt, 0}}, false},
      {"<checkbox_selected></checkbox_selected><checkbox_unselected>todo</checkbox_unselected>",
       {{Kind::Paragraph, "[x]", 1}, {Kind::Paragraph, "[ ] todo", 1}}, false},
      {"<caption>Alone</caption><formula>x^2</formula>",
       {{Kind::Paragraph, "Alone", 1}, {Kind::Formula, "x^2", 1}}, false},
  };
  for (const auto& c : cases) {
    const InternalDocument document = read_doctags(c.input);
    EXPECT_EQ(shapes(document), c.elements) << c.input;
    EXPECT_EQ(document.processing_warnings.size(), c.warned ? 1U : 0U) << c.input;
  }
  const InternalDocument three_pages = read_doctags("<page_break><page_break>");
  EXPECT_EQ(three_pages.metadata.pages->total_count, 3U);
  EXPECT_EQ(three_pages.metadata.pages->pages->size(), 3U);
}

TEST(MorvaneDocTags, LocationsGiveABoxOnlyWhenAllFourAreValid) {
  struct Case {
    std::string locations;
    std::optional<BoundingBox> box;
  };
  const std::vector<Case> cases = {
      {"<loc_10><loc_20><loc_110><loc_70>", BoundingBox{10, 430, 110, 480}},
      {"<loc_0><loc_0><loc_500><loc_500>", BoundingBox{0, 0, 500, 500}},
      {"<loc_+1.5><loc_2e1><loc_3><loc_4>", BoundingBox{1.5, 496, 3, 480}},
      {"<loc_10><loc_20><loc_510><loc_70>", std::nullopt},
      {"<loc_-1><loc_20><loc_110><loc_70>", std::nullopt},
      {"<loc_10><loc_20><loc_110>", std::nullopt},
      {"<loc_nan><loc_20><loc_110><loc_70>", std::nullopt},
      {"<loc_inf><loc_20><loc_110><loc_70>", std::nullopt},
      {"<loc_+-1><loc_20><loc_110><loc_70>", std::nullopt},
      {"<loc_><loc_20><loc_110><loc_70>", std::nullopt},
  };
  for (const auto& c : cases) {
    const InternalDocument document = read_doctags("<text>" + c.locations + "Hello</text>");
    ASSERT_EQ(document.elements.size(), 1U) << c.locations;
    EXPECT_EQ(document.elements[0].bbox, c.box) << c.locations;
    EXPECT_EQ(document.elements[0].text, "Hello");
  }
}

TEST(MorvaneDocTags, HeadingLevelsAndCodeLanguages) {
  const std::vector<std::pair<std::string, std::uint8_t>> levels = {
      {"3", 3}, {"0", 1}, {"9", 6}, {"x", 1}, {"300", 1}, {"+2", 2}, {"", 1},
      {"section_header_level_4", 4}};
  for (const auto& [suffix, level] : levels) {
    const std::string tag = "section_header_level_" + suffix;
    const InternalDocument document = read_doctags("<" + tag + ">Head</" + tag + ">");
    ASSERT_EQ(document.elements.size(), 1U) << suffix;
    EXPECT_EQ(document.elements[0].kind, ElementKind::heading(level)) << suffix;
  }

  const std::vector<std::pair<std::string, std::optional<std::string>>> languages = {
      {"<_python_>print(1)\n", "python"},
      {"<_unknown_>x", std::nullopt},
      {"<__>x", std::nullopt},
      {"<_unknown_><_rust_>x", "rust"},
      {"x", std::nullopt},
  };
  for (const auto& [content, language] : languages) {
    const InternalDocument document = read_doctags("<code>" + content + "</code>");
    ASSERT_EQ(document.elements.size(), 1U) << content;
    const auto& element = document.elements[0];
    EXPECT_EQ(element.kind.code, Kind::Code);
    if (language) {
      ASSERT_TRUE(element.attributes) << content;
      EXPECT_EQ(*element.attributes, attribute_map_with("language", *language));
    } else {
      EXPECT_FALSE(element.attributes) << content;
    }
  }
  EXPECT_EQ(read_doctags("<code><_python_>print(1)\n</code>").elements[0].text, "print(1)");
}

TEST(MorvaneDocTags, OtslTablesMergeAndPadCells) {
  struct Case {
    std::string content;
    std::optional<TableRows> rows;  // nothing: no table element
  };
  const std::vector<Case> cases = {
      {"<ched>A<ched>B<nl><fcel>1<lcel><nl>", TableRows{{"A", "B"}, {"1", "1"}}},
      {"<fcel>x<nl><ucel><fcel>y<nl>", TableRows{{"x", ""}, {"x", "y"}}},
      {"<fcel>a<xcel>ignored<nl><xcel><nl>", TableRows{{"a", "a"}, {"a"}}},
      {"<ecel><fcel> spaced <nl>", TableRows{{"", "spaced"}}},
      {"<nl><nl>", TableRows{{}, {}}},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const InternalDocument document = read_doctags("<otsl>" + c.content + "</otsl>");
    if (!c.rows) {
      EXPECT_TRUE(document.elements.empty()) << c.content;
      continue;
    }
    ASSERT_EQ(document.elements.size(), 1U) << c.content;
    EXPECT_EQ(document.elements[0].kind.code, Kind::Table);
    ASSERT_EQ(document.tables.size(), 1U);
    TableRows expected = *c.rows;
    std::size_t width = 0;
    for (const auto& row : expected) width = std::max(width, row.size());
    for (auto& row : expected) row.resize(width);
    EXPECT_EQ(document.tables[0].cells, expected) << c.content;
  }

  const InternalDocument captioned = read_doctags("<otsl><caption>Only a caption</caption></otsl>");
  EXPECT_EQ(shapes(captioned), (std::vector<Shape>{{Kind::Paragraph, "Only a caption", 1}}));
  EXPECT_TRUE(captioned.relationships.empty());
}

TEST(MorvaneDocTags, APictureCaptionIsAParagraphRelatedToTheImage) {
  const InternalDocument document = read_doctags(
      "<picture><loc_0><loc_0><loc_500><loc_500><caption><loc_1><loc_2><loc_3><loc_4>Fig. 1"
      "</caption>dropped</picture>");
  ASSERT_EQ(document.elements.size(), 2U);
  EXPECT_EQ(document.elements[0].kind, ElementKind::image(0));
  EXPECT_EQ(document.elements[0].text, "");
  EXPECT_EQ(document.elements[0].bbox, (BoundingBox{0, 0, 500, 500}));
  EXPECT_EQ(document.elements[1].text, "Fig. 1");
  EXPECT_EQ(document.elements[1].bbox, (BoundingBox{1, 496, 3, 498}));
  ASSERT_EQ(document.images.size(), 1U);
  EXPECT_EQ(document.images[0], ExtractedImage{});
  ASSERT_EQ(document.relationships.size(), 1U);
  EXPECT_EQ(document.relationships[0].source, 1U);
  EXPECT_EQ(document.relationships[0].target, RelationshipTarget(std::uint32_t{0}));
  EXPECT_EQ(document.relationships[0].kind, RelationshipKind::Caption);
}

TEST(MorvaneDocTags, FurnitureAndFootnotesTakeTheirLayers) {
  const InternalDocument document = read_doctags(
      "<page_header>Head</page_header><page_footer>Foot</page_footer><footnote>Note</footnote>");
  ASSERT_EQ(document.elements.size(), 3U);
  EXPECT_EQ(document.elements[0].content_layer, ContentLayer::Header);
  EXPECT_EQ(document.elements[1].content_layer, ContentLayer::Footer);
  EXPECT_EQ(document.elements[2].content_layer, ContentLayer::Footnote);
  EXPECT_EQ(document.elements[2].kind.code, Kind::FootnoteDefinition);
  EXPECT_EQ(document.elements[2].label, "");
}

TEST(MorvaneDocTags, HostileMarkupStaysLinearAndNeverFails) {
  constexpr std::size_t kDepth = 100'000;
  const InternalDocument lists = read_doctags(repeated("<unordered_list>", kDepth));
  ASSERT_EQ(lists.elements.size(), kDepth);
  EXPECT_EQ(lists.elements.back().depth, 65'535) << "the builder's depth saturates";

  const InternalDocument open_blocks = read_doctags(repeated("<text>", kDepth) + "end");
  EXPECT_EQ(shapes(open_blocks), (std::vector<Shape>{{Kind::Paragraph, "end", 1}}));

  const InternalDocument closed_blocks =
      read_doctags(repeated("<text>", kDepth) + "deep" + repeated("</text>", kDepth) +
                    "<title>After</title>");
  EXPECT_EQ(shapes(closed_blocks), (std::vector<Shape>{{Kind::Paragraph, "deep", 1},
                                                       {Kind::Title, "After", 1}}));

  // Many '<' before one distant '>' must not rescan the text for each of them.
  const std::string angles = repeated("<x", 200'000) + ">";
  const InternalDocument text = read_doctags(angles);
  ASSERT_EQ(text.elements.size(), 1U);
  EXPECT_EQ(text.elements[0].text, angles);
  EXPECT_EQ(shapes(read_doctags("<text>a<b")), (std::vector<Shape>{{Kind::Paragraph, "a<b", 1}}));
  EXPECT_EQ(shapes(read_doctags("<<>text></>")),
            (std::vector<Shape>{{Kind::Paragraph, "<<>text></>", 1}}));
}

TEST(MorvaneDocTags, TheExtractorEnforcesTheContentLimitAndDecodesLossily) {
  ExtractionConfig config;
  config.security_limits = SecurityLimits{};
  config.security_limits->max_content_size = 16;
  const std::string at_limit = "<text>1234</text>";  // 17 bytes
  const auto refused = extract_doctags(testing::byte_span(at_limit), "text/vnd.docling.doctags", config);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(),
            "Security violation: Content too large: 17 bytes (max: 16 bytes)");
  config.security_limits->max_content_size = 17;
  EXPECT_TRUE(extract_doctags(testing::byte_span(at_limit), "text/vnd.docling.doctags", config));

  const auto lossy = extract_doctags(testing::byte_span("<text>a\xFF</text>"),
                                     "application/vnd.docling.doctags", ExtractionConfig{});
  ASSERT_TRUE(lossy);
  EXPECT_EQ(lossy->elements[0].text, "a\uFFFD");
  EXPECT_TRUE(lossy->processing_warnings.empty());
  EXPECT_EQ(lossy->mime_type, "text/vnd.docling.doctags");
}

}  // namespace
}  // namespace morvane
