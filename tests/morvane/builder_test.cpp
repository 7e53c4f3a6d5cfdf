// The internal document builder: element identity, heading anchors and depth, containers,
// tables with their Markdown and formulas, references, links, merging and the finish check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane/types/image_kind.h"
#include "morvane/types/internal_builder.h"
#include "test_support.h"

namespace morvane {
namespace {

using Kind = InternalElementKind;

// Records the library's events, for the checks of what the builder logs.
class MorvaneBuilder : public testing::WithRecordedEvents {};

TEST_F(MorvaneBuilder, ElementIdIsBlake3OfKindTextPageAndPosition) {
  // b3sum of "paragraph", FF FF FF FF, 00 00 00 00 starts with 7c4f12e2b338.
  EXPECT_EQ(internal_element_id("paragraph", "", std::nullopt, 0), "ie-7c4f12e2b338");
  // A page of 4294967295 is hashed with the same bytes as no page.
  EXPECT_EQ(internal_element_id("paragraph", "", 0xFFFFFFFFU, 0), "ie-7c4f12e2b338");
  EXPECT_NE(internal_element_id("paragraph", "", 1, 0), "ie-7c4f12e2b338");
  EXPECT_NE(internal_element_id("paragraph", "", std::nullopt, 1), "ie-7c4f12e2b338");

  InternalDocumentBuilder builder("text");
  const auto first = builder.push_element(ElementKind::of(Kind::Paragraph), "same", 1,
                                          std::nullopt, {}, std::nullopt, std::nullopt);
  const auto second = builder.push_element(ElementKind::of(Kind::Paragraph), "same", 1,
                                           std::nullopt, {}, std::nullopt, std::nullopt);
  const auto& elements = builder.document().elements;
  EXPECT_EQ(elements[first].id, internal_element_id("paragraph", "same", 1, 0));
  EXPECT_EQ(elements[second].id, internal_element_id("paragraph", "same", 1, 1));
  EXPECT_NE(elements[first].id, elements[second].id);
  // The heading level is a parameter of the kind, not part of its name.
  builder.push_heading(3, "same", 1);
  EXPECT_EQ(builder.document().elements[2].id, internal_element_id("heading", "same", 1, 2));
}

TEST_F(MorvaneBuilder, HeadingSlugs) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Hello, World!", "hello-world"},
      {"3.2 Results", "3-2-results"},
      {"\xC3\x84rger \xC3\xBC" "ber Gr\xC3\xB6\xC3\x9F" "e", "\xC3\xA4rger-\xC3\xBC" "ber-gr\xC3\xB6\xC3\x9F" "e"},
      {"\xC3\x9C" "ber die Br\xC3\xBC" "cke: Teil 2", "\xC3\xBC" "ber-die-br\xC3\xBC" "cke-teil-2"},
      {"--Intro--", "intro"},
      {"!!!", ""},
      {"", ""},
      // The full lower-case mapping may be longer than the capital: U+0130 gives i + U+0307.
      {"\xC4\xB0stanbul", "i\xCC\x87stanbul"},
  };
  for (const auto& [text, slug] : cases) {
    EXPECT_EQ(heading_slug(text), slug) << text;
    InternalDocumentBuilder builder("md");
    builder.push_heading(1, text, std::nullopt);
    const auto& label = builder.document().elements[0].label;
    ASSERT_TRUE(label.has_value()) << "an empty slug is still present";
    EXPECT_EQ(*label, slug);
  }
}

TEST_F(MorvaneBuilder, DepthOfContainersHeadingsAndPageBreaks) {
  InternalDocumentBuilder builder("md");
  builder.push_heading(3, "deep", std::nullopt);  // depth 0, level 3: depth 2
  builder.push_list_start(false);
  builder.push_quote_start();
  builder.push_element(ElementKind::of(Kind::Paragraph), "in quote", std::nullopt, std::nullopt, {},
                       std::nullopt, std::nullopt);
  builder.push_heading(1, "inside two", std::nullopt);  // depth 2 wins over level 1
  builder.push_page_break();                             // always depth 0
  builder.push_quote_end();
  builder.push_list_end();
  builder.push_list_end();  // unmatched: still pushed, depth stays 0
  builder.push_heading(0, "level zero", std::nullopt);

  std::vector<std::uint16_t> depths;
  for (const auto& element : builder.document().elements) depths.push_back(element.depth);
  EXPECT_EQ(depths, (std::vector<std::uint16_t>{2, 0, 1, 2, 2, 0, 1, 0, 0, 0}));
  EXPECT_EQ(builder.depth(), 0);
  EXPECT_EQ(builder.document().elements[1].kind, ElementKind::list_start(false));
}

TEST_F(MorvaneBuilder, DepthSaturatesInsteadOfWrapping) {
  InternalDocumentBuilder builder("md");
  for (int i = 0; i < 70000; ++i) builder.push_list_start(true);
  EXPECT_EQ(builder.depth(), 65535);
  const auto item = builder.push_element(ElementKind::of(Kind::ListItem), "deep", std::nullopt,
                                         std::nullopt, {}, std::nullopt, std::nullopt);
  EXPECT_EQ(builder.document().elements[item].depth, 65535) << "deep content is not flattened";
  builder.push_list_end();
  EXPECT_EQ(builder.depth(), 65534);
}

TEST_F(MorvaneBuilder, TableMarkdownAndFormulaScan) {
  struct Case {
    TableRows rows;
    std::string markdown;
    std::vector<std::string> formulas;
  };
  const std::vector<Case> cases = {
      {{{"a", "b"}, {"1"}}, "| a | b |\n| --- | --- |\n| 1 |  |\n", {}},
      {{}, "", {}},
      {{{}, {}}, "", {}},
      {{{"a|b", "x\r\ny", "p\rq\nr"}}, "| a\\|b | x<br>y | p<br>q<br>r |\n| --- | --- | --- |\n", {}},
      // Both later copies of the merged cell are repeats: one formula.
      {{{"$$a$$", "$$a$$"}, {"$$a$$", "x"}},
       "| $$a$$ | $$a$$ |\n| --- | --- |\n| $$a$$ | x |\n",
       {"a"}},
      {{{"$$ x $$ and $$y$$", "$$z", "$$   $$"}},
       "| $$ x $$ and $$y$$ | $$z | $$   $$ |\n| --- | --- | --- |\n",
       {"x", "y"}},
  };
  for (const auto& c : cases) {
    InternalDocumentBuilder builder("csv");
    const auto index = builder.push_table(c.rows, 7);
    const auto& document = builder.document();
    ASSERT_EQ(document.tables.size(), 1U);
    EXPECT_EQ(document.tables[0].markdown, c.markdown);
    EXPECT_EQ(document.tables[0].cells, c.rows);
    EXPECT_EQ(document.elements[index].kind, ElementKind::table(0));
    EXPECT_TRUE(document.elements[index].text.empty());
    std::vector<std::string> found;
    for (const auto& formula : document.table_formulas) {
      found.push_back(formula.latex);
      EXPECT_EQ(formula.page, std::optional<std::uint32_t>(7));
    }
    EXPECT_EQ(found, c.formulas) << c.markdown;
  }
  InternalDocumentBuilder without_page("csv");
  without_page.push_table({}, std::nullopt);
  EXPECT_EQ(without_page.document().tables[0].page_number, 0U);
}

TEST_F(MorvaneBuilder, SmallElementOperations) {
  InternalDocumentBuilder builder("md");
  const auto metadata =
      builder.push_metadata_block({{"b", "x"}, {"a", "1"}, {"a", "2"}}, std::nullopt);
  const auto empty_metadata = builder.push_metadata_block({}, std::nullopt);
  const auto note = builder.push_admonition("note", std::nullopt, std::nullopt);
  const auto warning = builder.push_admonition("warning", "Careful", std::nullopt);
  const auto raw = builder.push_raw_block("html", "<b>", std::nullopt);
  const auto code = builder.push_code_block("x = 1", "python");
  const auto slide = builder.push_slide(4, "Agenda", 4);
  const auto image = builder.push_image(std::nullopt, ExtractedImage{}, 2);
  const auto& e = builder.document().elements;

  EXPECT_EQ(e[metadata].text, "b: x\na: 1\na: 2");
  EXPECT_EQ(e[metadata].attributes, (AttributeMap{{"a", "2"}, {"b", "x"}}));
  EXPECT_EQ(e[empty_metadata].text, "");
  EXPECT_EQ(e[empty_metadata].attributes, AttributeMap{});
  EXPECT_EQ(e[note].text, "note");
  EXPECT_EQ(e[note].attributes, (AttributeMap{{"kind", "note"}}));
  EXPECT_EQ(e[warning].text, "Careful");
  EXPECT_EQ(e[warning].attributes, (AttributeMap{{"kind", "warning"}, {"title", "Careful"}}));
  EXPECT_EQ(e[raw].attributes, (AttributeMap{{"format", "html"}}));
  EXPECT_EQ(e[code].attributes, (AttributeMap{{"language", "python"}}));
  EXPECT_EQ(e[slide].kind, ElementKind::slide(4));
  EXPECT_EQ(e[slide].attributes, (AttributeMap{{"title", "Agenda"}}));
  EXPECT_EQ(e[image].kind, ElementKind::image(0));
  EXPECT_EQ(e[image].text, "");
  EXPECT_EQ(builder.document().images.size(), 1U);
}

TEST_F(MorvaneBuilder, ReferencesBecomeLabelRelationships) {
  InternalDocumentBuilder builder("md");
  builder.push_element(ElementKind::of(Kind::Paragraph), "text", std::nullopt, std::nullopt, {},
                       std::nullopt, std::nullopt);
  const auto footnote = builder.push_footnote_ref("1", "n1", std::nullopt);
  const auto comment = builder.push_comment_ref("c", "c1", std::nullopt);
  const auto definition = builder.push_footnote_definition("Note.", "n1", std::nullopt);
  const auto& document = builder.document();
  EXPECT_EQ(document.elements[footnote].label, "n1");
  EXPECT_EQ(document.elements[definition].label, "n1");
  EXPECT_EQ(document.relationships,
            (std::vector<InternalRelationship>{
                {std::string("n1"), footnote, RelationshipKind::FootnoteReference},
                {std::string("c1"), comment, RelationshipKind::FootnoteReference}}));
}

TEST_F(MorvaneBuilder, UriCapCountsDroppedLinks) {
  InternalDocumentBuilder builder("html");
  for (std::size_t i = 0; i < kMaxUrisPerDocument + 1; ++i) {
    builder.push_uri(ExtractedUri{"https://example.org/" + std::to_string(i), {}, {}, {}});
  }
  EXPECT_EQ(builder.document().uris.size(), kMaxUrisPerDocument);
  EXPECT_EQ(builder.document().dropped_uri_count, 1U);
  EXPECT_EQ(builder.document().uris.back().url, "https://example.org/99999");
  builder.push_uri(ExtractedUri{"https://example.org/late", {}, {}, {}});
  EXPECT_EQ(builder.document().dropped_uri_count, 2U);
}

TEST_F(MorvaneBuilder, OutOfRangeIndicesChangeNothing) {
  InternalDocumentBuilder builder("md");
  builder.push_element(ElementKind::of(Kind::Paragraph), "p", std::nullopt, std::nullopt, {},
                       std::nullopt, std::nullopt);
  const InternalDocument before = builder.document();
  builder.set_element_annotations(1, {TextAnnotation{0, 1, annotation::Bold{}}});
  builder.set_element_label(1, "x");
  EXPECT_EQ(builder.document(), before);
  builder.set_element_annotations(0, {TextAnnotation{0, 1, annotation::Bold{}}});
  builder.set_element_label(0, "anchor");
  EXPECT_EQ(builder.document().elements[0].annotations.size(), 1U);
  EXPECT_EQ(builder.document().elements[0].label, "anchor");
}

TEST_F(MorvaneBuilder, AppendDocumentShiftsIndices) {
  InternalDocumentBuilder builder("ipynb");
  for (int i = 0; i < 3; ++i) builder.push_table({{"t"}}, std::nullopt);
  builder.push_image(std::nullopt, ExtractedImage{}, std::nullopt);

  InternalDocumentBuilder cell("md");
  cell.push_table({{"a"}}, std::nullopt);
  const auto moved_table = cell.push_table({{"b"}}, std::nullopt);
  const auto moved_image = cell.push_image("pic", ExtractedImage{}, std::nullopt);
  cell.push_built_element(standalone_internal_element(ElementKind::image(kNoImageIndex), "", 0));
  const auto reference = cell.push_footnote_ref("1", "n", std::nullopt);
  cell.push_relationship(reference, std::uint32_t{0}, RelationshipKind::CrossReference);
  cell.push_processing_warning({"md", "ignored"});
  cell.document().dropped_uri_count = 3;
  const std::string kept_id = cell.document().elements[moved_table].id;

  const std::uint32_t counter_before = builder.element_counter();
  builder.append_document(build_internal_document(std::move(cell)));
  const auto& document = builder.document();
  const std::uint32_t e0 = 4;  // elements before the merge
  EXPECT_EQ(document.tables.size(), 5U);
  EXPECT_EQ(document.elements[e0 + moved_table].kind, ElementKind::table(4));
  EXPECT_EQ(document.elements[e0 + moved_table].id, kept_id);
  EXPECT_EQ(document.elements[e0 + moved_image].kind, ElementKind::image(1));
  EXPECT_EQ(document.elements[e0 + 3].kind, ElementKind::image(kNoImageIndex));
  EXPECT_EQ(builder.element_counter(), counter_before + 5);
  ASSERT_EQ(document.relationships.size(), 2U);
  EXPECT_EQ(document.relationships[0].source, e0 + reference);
  EXPECT_EQ(document.relationships[0].target, RelationshipTarget(std::string("n")));
  EXPECT_EQ(document.relationships[1].target, RelationshipTarget(e0));
  EXPECT_TRUE(document.processing_warnings.empty());
  EXPECT_EQ(document.dropped_uri_count, 3U);
}

TEST_F(MorvaneBuilder, UnclosedContainersWarnAndKeepEverything) {
  InternalDocumentBuilder builder("md");
  builder.push_list_start(false);
  builder.push_list_start(false);
  builder.push_element(ElementKind::of(Kind::ListItem), "x", std::nullopt, std::nullopt, {},
                       std::nullopt, std::nullopt);
  builder.push_list_end();
  const InternalDocument document = build_internal_document(std::move(builder));
  EXPECT_EQ(document.elements.size(), 4U);
  const auto events = sink_->with_message("Unclosed containers: depth is 1 at build time");
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].level, log::Level::Warn);
  EXPECT_EQ(events[0].target, "morvane::types::internal_builder");

  InternalDocumentBuilder balanced("md");
  balanced.push_quote_start();
  balanced.push_quote_end();
  build_internal_document(std::move(balanced));
  EXPECT_EQ(sink_->events().size(), 1U);
}

TEST_F(MorvaneBuilder, NewDocumentStartsEmpty) {
  const InternalDocument document = internal_document_new("");
  EXPECT_EQ(document.source_format, "");
  EXPECT_EQ(document.mime_type, "application/octet-stream");
  EXPECT_EQ(document.metadata, metadata_default());
  EXPECT_FALSE(document.metadata.ocr_used);
  EXPECT_FALSE(document.pages || document.pre_rendered_content || document.ocr_elements ||
               document.children || document.annotations);
  EXPECT_FALSE(document.ocr_text_only);
  EXPECT_FALSE(document.append_ocr_text);
  EXPECT_TRUE(document.keep_structural_escapes);
  EXPECT_FALSE(document.table_anchors);
}

TEST_F(MorvaneBuilder, CopiesAreIndependentAndStandaloneElementsUsePositionZero) {
  InternalDocumentBuilder builder("pdf");
  ExtractedImage image;
  ExtractedDocument ocr;
  ocr.content = "original";
  image.ocr_result = ocr;
  builder.push_image(std::nullopt, image, 1);
  const InternalDocument original = build_internal_document(std::move(builder));
  InternalDocument copy = original;
  EXPECT_EQ(copy, original);
  copy.images[0].ocr_result->content = "changed";
  EXPECT_EQ(original.images[0].ocr_result->content, "original");
  EXPECT_NE(copy, original);

  const InternalElement element =
      standalone_internal_element(ElementKind::of(Kind::Formula), "x", 3);
  EXPECT_EQ(element.id, internal_element_id("formula", "x", std::nullopt, 0));
  EXPECT_EQ(element.depth, 3);
  EXPECT_EQ(element.content_layer, ContentLayer::Body);
}

TEST_F(MorvaneBuilder, ClassifyImageKind) {
  struct Case {
    std::string format;
    std::optional<std::uint32_t> width, height;
    std::optional<std::string_view> colorspace;
    std::optional<std::uint32_t> bits;
    bool mask;
    ImageKindGuess expected;
  };
  const std::vector<Case> cases = {
      {"png", 63, 64, {}, {}, false, {ImageKind::Icon, 0.85F}},
      {"png", 64, 64, {}, {}, false, {ImageKind::Unknown, 0.5F}},
      {"png", 4, 5, {}, {}, false, {ImageKind::Unknown, 0.5F}},  // ratio exactly 0.8
      {"png", 6, 5, {}, {}, false, {ImageKind::Unknown, 0.5F}},  // ratio exactly 1.2
      {"png", 4, 6, {}, {}, false, {ImageKind::Decoration, 0.65F}},
      {"png", 1, 40, {}, {}, false, {ImageKind::Decoration, 0.8F}},
      {"jpeg", 1000, 641, {}, {}, false, {ImageKind::Photograph, 0.85F}},
      {"jpeg", 800, 800, {}, {}, false, {ImageKind::Unknown, 0.5F}},
      {"png", {}, {}, {}, {}, false, {ImageKind::Icon, 0.85F}},
      {"png", 0, 100, {}, {}, false, {ImageKind::Unknown, 0.0F}},
      {"png", 0, 100, {}, {}, true, {ImageKind::Mask, 0.95F}},
      {"flate", 100, 100, "Gray", 1, false, {ImageKind::TextBlock, 0.75F}},
      {"flate", 100, 100, "Gray", {}, false, {ImageKind::Unknown, 0.5F}},
      {"png", 100, 100, "CMYK", 8, false, {ImageKind::Photograph, 0.7F}},
      {"flate", 100, 100, "Indexed", {}, false, {ImageKind::Diagram, 0.65F}},
      {"ccitt", 100, 100, {}, {}, false, {ImageKind::Mask, 0.85F}},
      // A small image whose ratio matched no small-image rule still reaches the later rules.
      {"ccitt", 4, 5, {}, {}, false, {ImageKind::Mask, 0.85F}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classify_image_kind({}, c.format, c.width, c.height, c.colorspace, c.bits, c.mask),
              c.expected)
        << c.format << " " << c.width.value_or(1) << "x" << c.height.value_or(1);
  }
}

}  // namespace
}  // namespace morvane
