// The document structure tree: node identity, the builder extractors drive, the node-type
// summary, relationship resolution and the tree built from an internal document's elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane/extraction/derive/relationships.h"
#include "morvane/extraction/derive/structure.h"
#include "morvane/types/document_structure.h"
#include "morvane/types/internal_builder.h"

namespace morvane {
namespace {

using Kind = InternalElementKind;

std::vector<std::uint32_t> children(const DocumentStructure& s, std::uint32_t node) {
  return s.nodes.at(node).children;
}

TEST(MorvaneStructure, NodeIdentifiers) {
  EXPECT_EQ(structure_node_id("heading", "Intro", std::nullopt, 1), "node-89d811b36e6db38c");
  EXPECT_EQ(structure_node_id("paragraph", "Hello", 3, 2), "node-124542fd12209983");
  EXPECT_EQ(structure_node_id("group", "", std::nullopt, 0), "node-4ea6809a03981882");
  EXPECT_EQ(structure_node_id("paragraph", "", std::nullopt, 0), "node-e1d0f42b6e3a8d3");

  DocumentStructureBuilder builder(std::nullopt);
  const auto a = builder.push_structure_paragraph("same", {}, 1, std::nullopt);
  const auto b = builder.push_structure_paragraph("same", {}, 1, std::nullopt);
  const auto c = builder.push_structure_paragraph("same", {}, std::nullopt, std::nullopt);
  const auto d = builder.push_structure_paragraph("same", {}, 0, std::nullopt);
  const auto& nodes = builder.structure().nodes;
  EXPECT_NE(nodes[a].id, nodes[b].id);
  EXPECT_EQ(nodes[c].id, structure_node_id("paragraph", "same", std::nullopt, 2));
  EXPECT_NE(structure_node_id("paragraph", "same", std::nullopt, 3), nodes[d].id);
  // Kinds without identifier text hash the empty text.
  EXPECT_EQ(node_identifier_text(node::DefinitionItem{"term", "def"}), "term");
  EXPECT_EQ(node_identifier_text(node::RawBlock{"html", "<b>"}), "<b>");
  EXPECT_EQ(node_identifier_text(node::Group{"label", 1, "heading"}), "");
}

TEST(MorvaneStructure, SectionsNestByLevel) {
  DocumentStructureBuilder builder("html");
  const auto h1 = builder.push_structure_heading(1, "A", std::nullopt, std::nullopt);
  const auto p1 = builder.push_structure_paragraph("a", {}, std::nullopt, std::nullopt);
  const auto h2 = builder.push_structure_heading(2, "A.1", std::nullopt, std::nullopt);
  const auto p2 = builder.push_structure_paragraph("a1", {}, std::nullopt, std::nullopt);
  const auto h2b = builder.push_structure_heading(2, "A.2", std::nullopt, std::nullopt);
  const auto p3 = builder.push_structure_paragraph("a2", {}, std::nullopt, std::nullopt);
  const auto h1b = builder.push_structure_heading(1, "B", std::nullopt, std::nullopt);
  const auto p4 = builder.push_structure_paragraph("b", {}, std::nullopt, std::nullopt);
  const DocumentStructure s = std::move(builder).build_document_structure();

  EXPECT_EQ(children(s, h1), (std::vector<std::uint32_t>{h1 + 1, p1, h2, h2b}));
  EXPECT_EQ(children(s, h2), (std::vector<std::uint32_t>{h2 + 1, p2}));
  EXPECT_EQ(children(s, h2b), (std::vector<std::uint32_t>{h2b + 1, p3}));
  EXPECT_EQ(children(s, h1b), (std::vector<std::uint32_t>{h1b + 1, p4}));
  EXPECT_FALSE(s.nodes[h1b].parent);
  EXPECT_EQ(s.nodes[h1].content, NodeContent(node::Group{std::nullopt, 1, "A"}));
  EXPECT_EQ(s.nodes[h1 + 1].content, NodeContent(node::Heading{1, "A"}));
  EXPECT_EQ(s.node_types, (std::vector<std::string>{"group", "heading", "paragraph"}));
  EXPECT_EQ(s.source_format, "html");
}

TEST(MorvaneStructure, SectionsTakePrecedenceOverContainers) {
  DocumentStructureBuilder builder(std::nullopt);
  const auto root = builder.push_structure_paragraph("root", {}, std::nullopt, std::nullopt);
  EXPECT_FALSE(builder.structure().nodes[root].parent);

  const auto section = builder.push_structure_heading(2, "S", std::nullopt, std::nullopt);
  const auto quote = builder.open_structure_quote(std::nullopt);
  const auto inside = builder.push_structure_paragraph("p", {}, std::nullopt, std::nullopt);
  EXPECT_EQ(builder.structure().nodes[inside].parent, section);
  EXPECT_TRUE(children(builder.structure(), quote).empty());

  builder.push_structure_heading(0, "closes all", std::nullopt, std::nullopt);
  EXPECT_EQ(builder.current_parent(), section + 4) << "level 0 closed the level-2 section";
  EXPECT_EQ(builder.structure().nodes[section + 4].parent, quote);
  builder.close_structure_container();
  builder.close_structure_container();  // nothing left to close
}

TEST(MorvaneStructure, TablesListsAndAttributes) {
  DocumentStructureBuilder builder(std::nullopt);
  const auto table = builder.push_structure_table({{"a", "b"}, {"c"}}, 2);
  const auto& grid = std::get<node::Table>(builder.structure().nodes[table].content).grid;
  EXPECT_EQ(grid.rows, 2U);
  EXPECT_EQ(grid.cols, 2U);
  ASSERT_EQ(grid.cells.size(), 3U);
  EXPECT_TRUE(grid.cells[0].is_header);
  EXPECT_TRUE(grid.cells[1].is_header);
  EXPECT_FALSE(grid.cells[2].is_header);
  EXPECT_EQ(grid.cells[2], (GridCell{"c", 1, 0, 1, 1, false, std::nullopt}));

  const auto list = builder.push_structure_list(true, std::nullopt);
  const auto item = builder.push_structure_list_item(list, "one", {}, std::nullopt);
  const auto nested = builder.push_structure_nested_list(item, false, std::nullopt);
  const auto definitions = builder.push_structure_definition_list(std::nullopt);
  const auto entry = builder.push_structure_definition_item(definitions, "t", "d", std::nullopt);
  EXPECT_EQ(children(builder.structure(), list), (std::vector<std::uint32_t>{item}));
  EXPECT_EQ(children(builder.structure(), item), (std::vector<std::uint32_t>{nested}));
  EXPECT_EQ(builder.structure().nodes[entry].parent, definitions);

  builder.set_structure_node_attributes(item, {{"lang", "de"}});
  builder.set_structure_node_attributes(item, {{"dir", "rtl"}});
  EXPECT_EQ(builder.structure().nodes[item].attributes, (AttributeMap{{"dir", "rtl"}}));
  const DocumentStructure before = builder.structure();
  builder.set_structure_node_attributes(999, {{"x", "y"}});
  EXPECT_EQ(builder.structure(), before);
}

TEST(MorvaneStructure, InvalidParentIndexIsRefused) {
  DocumentStructureBuilder builder(std::nullopt);
  builder.push_structure_list(false, std::nullopt);
  const DocumentStructure before = builder.structure();
  EXPECT_THROW(builder.push_structure_list_item(1, "x", {}, std::nullopt), InvalidNodeIndex);
  EXPECT_THROW(builder.push_structure_nested_list(0xFFFFFFFFU, true, std::nullopt),
               InvalidNodeIndex);
  EXPECT_THROW(builder.push_structure_definition_item(7, "t", "d", std::nullopt),
               InvalidNodeIndex);
  EXPECT_EQ(builder.structure(), before);
}

TEST(MorvaneStructure, NodeTypeSummary) {
  DocumentStructure empty;
  EXPECT_EQ(update_node_types(empty), 0U);
  EXPECT_TRUE(empty.node_types.empty());

  DocumentStructureBuilder builder(std::nullopt);
  builder.push_structure_definition_list(std::nullopt);
  builder.push_structure_list(false, std::nullopt);
  builder.push_structure_node(node::ListItem{"x"}, std::nullopt, std::nullopt, {});
  builder.push_structure_node(node::DefinitionItem{"t", "d"}, std::nullopt, std::nullopt, {});
  builder.push_structure_paragraph("p", {}, std::nullopt, std::nullopt);
  DocumentStructure s = builder.structure();
  s.node_types = {"stale"};
  EXPECT_EQ(update_node_types(s), 5U);
  const std::vector<std::string> expected = {"definition_item", "definition_list", "list",
                                             "list_item", "paragraph"};
  EXPECT_EQ(s.node_types, expected);
  update_node_types(s);
  EXPECT_EQ(s.node_types, expected);
}

// Elements with explicit depths, as an extractor's builder would have stamped them.
struct PlannedElement {
  ElementKind kind;
  std::string text;
  std::uint16_t depth = 0;
};

InternalDocument document_of(const std::vector<PlannedElement>& planned) {
  InternalDocumentBuilder builder("test");
  for (const auto& element_plan : planned) {
    const auto index = builder.push_element(element_plan.kind, element_plan.text, std::nullopt, std::nullopt, {},
                                            std::nullopt, std::nullopt);
    builder.document().elements[index].depth = element_plan.depth;
  }
  return build_internal_document(std::move(builder));
}

TEST(MorvaneStructure, TreeFromElementsNestsByDepth) {
  {
    InternalDocument document = document_of({{ElementKind::heading(1), "A", 0},
                                             {ElementKind::heading(2), "B", 1},
                                             {ElementKind::of(Kind::Paragraph), "p", 0}});
    const DocumentStructure s = build_structure_from_elements(document);
    // Section A (0), heading A (1), section B (2) under A, heading B (3), paragraph (4) a root.
    ASSERT_EQ(s.nodes.size(), 5U);
    EXPECT_EQ(s.nodes[2].parent, 0U);
    EXPECT_FALSE(s.nodes[4].parent);
    EXPECT_EQ(s.nodes[1].id, structure_node_id("heading", "A", std::nullopt, 1));
  }
  {
    // A level-1 heading inside a list (depth 1) becomes a child of the list.
    InternalDocument document = document_of({{ElementKind::list_start(true), "", 0},
                                             {ElementKind::heading(1), "In list", 1},
                                             {ElementKind::of(Kind::ListEnd), "", 0}});
    const DocumentStructure s = build_structure_from_elements(document);
    EXPECT_EQ(s.nodes[0].content, NodeContent(node::List{true}));
    EXPECT_EQ(s.nodes[1].parent, 0U);
  }
  {
    // An unmatched group_end inside a quote is ignored.
    InternalDocument document = document_of({{ElementKind::of(Kind::QuoteStart), "", 0},
                                             {ElementKind::of(Kind::Paragraph), "a", 1},
                                             {ElementKind::of(Kind::GroupEnd), "", 1},
                                             {ElementKind::of(Kind::Paragraph), "b", 1},
                                             {ElementKind::of(Kind::QuoteEnd), "", 0},
                                             {ElementKind::of(Kind::Paragraph), "c", 0}});
    const DocumentStructure s = build_structure_from_elements(document);
    EXPECT_EQ(children(s, 0), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_FALSE(s.nodes[3].parent);
  }
  {
    // group_end never closes a heading section.
    InternalDocument document = document_of({{ElementKind::heading(2), "S", 1},
                                             {ElementKind::of(Kind::GroupEnd), "", 0},
                                             {ElementKind::of(Kind::Paragraph), "p", 2}});
    const DocumentStructure s = build_structure_from_elements(document);
    EXPECT_EQ(s.nodes[2].parent, 0U);
  }
  {
    // A list end closes the list and whatever was opened inside it.
    InternalDocument document = document_of({{ElementKind::list_start(false), "", 0},
                                             {ElementKind::of(Kind::QuoteStart), "", 1},
                                             {ElementKind::of(Kind::ListEnd), "", 0},
                                             {ElementKind::of(Kind::Paragraph), "after", 5}});
    const DocumentStructure s = build_structure_from_elements(document);
    EXPECT_FALSE(s.nodes[2].parent);
  }
}

TEST(MorvaneStructure, EndMarkersWithoutStartUnderDeepNesting) {
  // Each quote end finds no open quote among 50,000 open lists; the build must not search the
  // whole stack for every one of them.
  constexpr int kLists = 50000;
  InternalDocumentBuilder builder("md");
  for (int i = 0; i < kLists; ++i) builder.push_list_start(false);
  for (int i = 0; i < kLists; ++i) builder.push_quote_end();
  builder.push_element(ElementKind::of(Kind::Paragraph), "inside", std::nullopt, std::nullopt, {},
                       std::nullopt, std::nullopt);
  builder.document().elements.back().depth = kLists;
  builder.push_group_start(std::nullopt);  // at depth 0: closes every list
  builder.push_list_end();                 // and this end finds no list left open
  InternalDocument document = build_internal_document(std::move(builder));
  const DocumentStructure s = build_structure_from_elements(document);
  ASSERT_EQ(s.nodes.size(), static_cast<std::size_t>(kLists + 2));
  EXPECT_EQ(s.nodes[kLists].parent, kLists - 1) << "the quote ends closed nothing";
  EXPECT_FALSE(s.nodes[kLists + 1].parent) << "the group at depth 0 is a root";
}

TEST(MorvaneStructure, DefinitionLists) {
  InternalDocument document = document_of({{ElementKind::of(Kind::DefinitionTerm), "T"},
                                           {ElementKind::of(Kind::DefinitionDescription), "D"},
                                           {ElementKind::of(Kind::Paragraph), "after"},
                                           {ElementKind::of(Kind::DefinitionDescription), "lone"},
                                           {ElementKind::of(Kind::DefinitionTerm), "T2", 1}});
  const DocumentStructure s = build_structure_from_elements(document);
  ASSERT_EQ(s.nodes.size(), 6U);
  EXPECT_EQ(s.nodes[0].content, NodeContent(node::DefinitionList{}));
  EXPECT_EQ(s.nodes[1].content, NodeContent(node::DefinitionItem{"T", "D"}));
  EXPECT_EQ(s.nodes[1].parent, 0U);
  EXPECT_FALSE(s.nodes[2].parent) << "the paragraph closes the list and is its sibling";
  EXPECT_EQ(s.nodes[3].content, NodeContent(node::DefinitionList{}));
  EXPECT_EQ(s.nodes[4].content, NodeContent(node::DefinitionItem{"", "lone"}));
  EXPECT_EQ(s.nodes[5].content, NodeContent(node::DefinitionItem{"T2", ""}));
  EXPECT_EQ(s.nodes[5].parent, 3U) << "a deeper term reuses the open definition list";
}

TEST(MorvaneStructure, NodeContentFromElements) {
  InternalDocumentBuilder builder("md");
  builder.push_table({{"h"}, {"v"}}, std::nullopt);
  builder.push_element(ElementKind::table(5), "", std::nullopt, std::nullopt, {}, std::nullopt,
                       std::nullopt);
  ExtractedImage image;
  image.description = "chart";
  builder.push_image(std::nullopt, image, std::nullopt);
  builder.push_element(ElementKind::image(9), "", std::nullopt, std::nullopt, {},
                       AttributeMap{{"src", "x.png"}}, std::nullopt);
  builder.push_element(ElementKind::of(Kind::Citation), "Smith 2020", std::nullopt, std::nullopt,
                       {}, std::nullopt, "smith2020");
  builder.push_element(ElementKind::of(Kind::MetadataBlock), "a: 1\r\n\n  lone  \nb:", 4,
                       std::nullopt, {}, std::nullopt, std::nullopt);
  builder.push_slide(3, std::nullopt, std::nullopt);
  builder.push_admonition("tip", "Title", std::nullopt);
  builder.push_raw_block("html", "<i>", std::nullopt);
  builder.push_formula("x^2", std::nullopt);
  InternalDocument document = build_internal_document(std::move(builder));
  const DocumentStructure s = build_structure_from_elements(document);

  ASSERT_EQ(s.nodes.size(), 10U);
  EXPECT_EQ(std::get<node::Table>(s.nodes[0].content).grid.cells.size(), 2U);
  EXPECT_EQ(s.nodes[1].content, NodeContent(node::Table{}));
  EXPECT_EQ(s.nodes[2].content, NodeContent(node::Image{"chart", 0, std::nullopt}));
  EXPECT_EQ(s.nodes[3].content, NodeContent(node::Image{std::nullopt, 9, "x.png"}));
  EXPECT_EQ(s.nodes[4].content, NodeContent(node::Citation{"smith2020", "Smith 2020"}));
  using Entries = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(s.nodes[5].content,
            NodeContent(node::MetadataBlock{Entries{{"a", "1"}, {"lone", ""}, {"b", ""}}}));
  EXPECT_EQ(s.nodes[5].page, 4U);
  EXPECT_EQ(s.nodes[6].content, NodeContent(node::Slide{3, std::nullopt}));
  EXPECT_EQ(s.nodes[7].content, NodeContent(node::Admonition{"tip", "Title"}));
  EXPECT_EQ(s.nodes[8].content, NodeContent(node::RawBlock{"html", "<i>"}));
  EXPECT_EQ(s.nodes[9].content, NodeContent(node::Formula{"x^2"}));
  EXPECT_EQ(document.elements[9].text, "x^2") << "formula texts stay for the formula merge";
}

TEST(MorvaneStructure, ReferenceEdgesStartAtTheNodeBeforeTheReference) {
  InternalDocumentBuilder builder("md");
  builder.push_element(ElementKind::of(Kind::Paragraph), "P", std::nullopt, std::nullopt, {},
                       std::nullopt, std::nullopt);
  builder.push_footnote_ref("1", "f", std::nullopt);
  builder.push_footnote_definition("F", "f", std::nullopt);
  builder.push_footnote_ref("2", "missing", std::nullopt);
  builder.push_relationship(0, std::uint32_t{77}, RelationshipKind::CrossReference);
  InternalDocument document = build_internal_document(std::move(builder));
  resolve_relationships(document);
  const DocumentStructure s = build_structure_from_elements(document);
  EXPECT_EQ(s.relationships,
            (std::vector<DocumentRelationship>{{0, 1, RelationshipKind::FootnoteReference}}));
  EXPECT_EQ(s.nodes[1].content, NodeContent(node::Footnote{"F"}));
}

TEST(MorvaneStructure, ResolvingReportsUnresolvedKeysOnce) {
  InternalDocumentBuilder builder("md");
  builder.push_footnote_definition("first", "k", std::nullopt);
  builder.push_footnote_definition("second", "k", std::nullopt);
  const auto found = builder.push_footnote_ref("1", "k", std::nullopt);
  const std::vector<std::string> keys = {"k09", "k02", "k11", "k01", "k05", "k03",
                                         "k07", "k04", "k10", "k06", "k08", "k02"};
  for (const auto& key : keys) builder.push_footnote_ref("x", key, std::nullopt);
  InternalDocument document = build_internal_document(std::move(builder));
  resolve_relationships(document);
  resolve_relationships(document);

  EXPECT_EQ(document.relationships[0].target, RelationshipTarget(std::uint32_t{0}))
      << "the first labelled element wins; references are never targets";
  EXPECT_EQ(document.relationships[0].source, found);
  ASSERT_EQ(document.processing_warnings.size(), 1U);
  EXPECT_EQ(document.processing_warnings[0].source, "relationships");
  EXPECT_EQ(document.processing_warnings[0].message,
            "11 cross-reference target(s) could not be resolved and were dropped from the "
            "document structure: k01, k02, k03, k04, k05, k06, k07, k08, k09, k10 (and 1 more)");
}

TEST(MorvaneStructure, EmptyDocumentAndDeepNesting) {
  InternalDocument empty = internal_document_new("docx");
  const DocumentStructure none = build_structure_from_elements(empty);
  EXPECT_TRUE(none.nodes.empty());
  EXPECT_EQ(none.source_format, "docx");

  constexpr int kDepth = 100000;
  InternalDocumentBuilder builder("md");
  for (int i = 0; i < kDepth; ++i) builder.push_quote_start();
  builder.push_element(ElementKind::of(Kind::Paragraph), "deep", std::nullopt, std::nullopt, {},
                       std::nullopt, std::nullopt);
  for (int i = 0; i < kDepth; ++i) builder.push_quote_end();
  builder.push_element(ElementKind::of(Kind::Paragraph), "out", std::nullopt, std::nullopt, {},
                       std::nullopt, std::nullopt);
  InternalDocument document = build_internal_document(std::move(builder));
  const DocumentStructure s = build_structure_from_elements(document);
  ASSERT_EQ(s.nodes.size(), static_cast<std::size_t>(kDepth + 2));
  // The builder's depth saturates at 65,535, so quotes opened past it share that depth and
  // stand side by side under the last quote below it; the paragraph lands there too.
  constexpr std::uint32_t kLastNested = 65534;
  EXPECT_EQ(s.nodes[1].parent, 0U);
  EXPECT_EQ(s.nodes[kLastNested].parent, kLastNested - 1);
  EXPECT_EQ(s.nodes[kLastNested + 1].parent, kLastNested);
  EXPECT_EQ(s.nodes[kDepth - 1].parent, kLastNested);
  EXPECT_EQ(s.nodes[kDepth].content, NodeContent(node::Paragraph{"deep"}));
  EXPECT_EQ(s.nodes[kDepth].parent, kLastNested);
  EXPECT_FALSE(s.nodes[kDepth + 1].parent);
}

}  // namespace
}  // namespace morvane
