// DOCX document building and content text: heading levels, list numbering and balancing, pipe
// tables, cell texts with spans, the trim span and the elements of a built document.
#include <gtest/gtest.h>

#include "morvane/extraction/docx/docx_document.h"

namespace morvane::docx {
namespace {

DocxParagraph paragraph(std::string text, std::optional<std::string> style = std::nullopt) {
  DocxParagraph p;
  DocxRun run;
  run.text = std::move(text);
  p.runs.push_back(std::move(run));
  p.style_id = std::move(style);
  return p;
}

DocxParagraph item(std::string text, std::int64_t num, std::int64_t level) {
  DocxParagraph p = paragraph(std::move(text));
  p.num_id = num;
  p.ilvl = level;
  return p;
}

void add(DocxPackage& package, DocxParagraph p) {
  package.body.paragraphs.push_back(std::move(p));
  package.body.elements.emplace_back(BodyParagraph{package.body.paragraphs.size() - 1});
}

TEST(MorvaneDocxDocument, HeadingLevelsFromStyleIdsAndChains) {
  struct Case {
    std::string id;
    std::optional<std::uint8_t> level;
  };
  const std::vector<Case> without_map = {
      {"Heading1", 1}, {"heading6", 6},        {"Heading7", std::nullopt},
      {"Heading0", std::nullopt},              {"Heading 1", std::nullopt},
      {"Heading", std::nullopt},               {"HeadingHeading2", 2},
      {"Heading+3", 3}, {"Title", 1},          {"title", std::nullopt},
      {"Normal", std::nullopt},
  };
  for (const auto& c : without_map) {
    EXPECT_EQ(heading_level({}, c.id), c.level) << c.id;
  }
  DocxStyleCatalog styles;
  styles["Outline0"].outline_level = 0;
  styles["Outline8"].outline_level = 8;
  styles["TitleStyle"].name = "Title";
  styles["Derived"].based_on = "TitleStyle";
  styles["A"].based_on = "B";
  styles["B"].based_on = "A";
  styles["Heading2"].name = "heading 2";
  const std::vector<Case> with_map = {
      {"Outline0", 1}, {"Outline8", 6}, {"Derived", 1}, {"A", std::nullopt}, {"Heading2", 2},
  };
  for (const auto& c : with_map) {
    EXPECT_EQ(heading_level(styles, c.id), c.level) << c.id;
  }
  EXPECT_EQ(resolve_style_name(styles, "Derived"), "Title");
  EXPECT_EQ(resolve_style_name(styles, "A"), std::nullopt);  // a loop ends after 21 lookups
}

TEST(MorvaneDocxDocument, MarkdownNumbersOrderedLevelsAcrossTheDocument) {
  DocxPackage package;
  package.numbering[1][0].format = "decimal";
  package.numbering[2][0].format = "bullet";
  add(package, paragraph("Intro"));
  add(package, item("one", 1, 0));
  add(package, item("two", 1, 0));
  add(package, paragraph("Between"));
  add(package, item("three", 1, 0));
  add(package, item("dot", 2, 0));
  add(package, item("nested", 2, 1));
  add(package, paragraph("Quoted", "IntenseQuote"));
  DocxBuildSettings markdown;
  markdown.markdown = true;
  EXPECT_EQ(render_docx_content(package, markdown).text,
            "Intro\n\n1. one\n2. two\n\nBetween\n\n3. three\n- dot\n  - nested\n\n> Quoted");
  EXPECT_EQ(render_docx_content(package, {}).text,
            "Intro\n\none\n\ntwo\n\nBetween\n\nthree\n\ndot\n\nnested\n\nQuoted");
}

TEST(MorvaneDocxDocument, ContentTextPagesNotesAndDrawingOffsets) {
  DocxPackage package;
  add(package, paragraph("First"));
  package.body.elements.emplace_back(BodyPageBreak{});
  DocxDrawing picture;
  picture.image_rel_id = "rId1";
  picture.description = "chart";
  package.body.drawings.push_back(picture);
  package.body.elements.emplace_back(BodyDrawing{0});
  add(package, paragraph("Second"));
  DocxNote note;
  note.id = "1";
  note.content.paragraphs.push_back(paragraph("Note"));
  package.footnotes.push_back(note);
  const DocxContentText plain = render_docx_content(package, {});
  EXPECT_EQ(plain.text, "First\fchart\n\nSecond\n\n1: Note");
  EXPECT_EQ(plain.drawing_offsets, std::vector<std::size_t>{6});
  DocxBuildSettings markdown{true, true};
  EXPECT_EQ(render_docx_content(package, markdown).text,
            "First\f![chart](image)\n\nSecond\n\n[^1]: Note");
}

TEST(MorvaneDocxDocument, PipeTablesEscapeAndBoundPadding) {
  EXPECT_EQ(render_markdown_table_text({{"h", "x|y"}, {"a\nb", "c"}}),
            "| h      | x\\|y |\n| ------ | ---- |\n| a<br>b | c    |");
  EXPECT_EQ(render_markdown_table_text({}), "");
  const std::string wide(300, 'w');
  EXPECT_EQ(render_markdown_table_text({{"h", "k"}, {wide, "v"}}),
            "| h | k   |\n| --- | --- |\n| " + wide + " | v   |");
}

TEST(MorvaneDocxDocument, RowCellTextsHonourSpansAndMerges) {
  DocxTable table;
  DocxTableRow row;
  DocxTableCell spanning;
  spanning.paragraphs = {paragraph("a"), paragraph(""), paragraph("b")};
  spanning.properties = DocxCellProperties{3, std::nullopt};
  DocxTableCell continued;
  continued.paragraphs = {paragraph("hidden")};
  continued.properties = DocxCellProperties{1, "continue"};
  row.cells = {spanning, continued};
  table.rows = {row};
  EXPECT_EQ(collect_row_cell_texts(table),
            (std::vector<std::vector<std::string>>{{"a b", "", "", ""}}));
}

TEST(MorvaneDocxDocument, TrimSpan) {
  struct Case {
    std::string text;
    std::pair<std::size_t, std::size_t> span;
  };
  for (const auto& c : std::vector<Case>{{"", {0, 0}}, {" \f\n", {3, 0}}, {"\fab\n", {1, 2}}, {"ab", {0, 2}}}) {
    EXPECT_EQ(document_text_trim_span(c.text), c.span) << c.text;
  }
}

TEST(MorvaneDocxDocument, BuiltElementsBalanceListsAndCarryAnnotations) {
  DocxPackage package;
  package.numbering[1][0].format = "decimal";
  package.numbering[1][2].format = "decimal";
  add(package, item("deep", 1, 2));  // a list entered at level 2 opens one container
  add(package, item("top", 1, 0));   // and keeps it: no end without a start
  add(package, item("a", 2, 0));     // another list closes it and opens its own
  add(package, item("b", 2, 2));     // two levels deeper: two more containers
  add(package, item("c", 2, 0));     // back up: two ends
  DocxParagraph linked;
  DocxRun bold;
  bold.text = "bold";
  bold.bold = true;
  DocxRun link;
  link.text = "link";
  link.hyperlink = "https://example.org/";
  linked.runs = {bold, link};
  add(package, linked);
  add(package, paragraph("Head", "Heading2"));
  DocxComment comment;
  comment.id = "3";
  comment.content.paragraphs.push_back(paragraph("remark"));
  package.comments.push_back(comment);
  const InternalDocument document = build_docx_document(package, {});
  std::vector<std::string> kinds;
  for (const auto& element : document.elements) {
    kinds.emplace_back(internal_element_kind_name(element.kind.code));
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{
                       "list_start", "list_item", "list_item", "list_end",                  //
                       "list_start", "list_item", "list_start", "list_start", "list_item",  //
                       "list_end", "list_end", "list_item", "list_end",                     //
                       "paragraph", "heading", "comment_definition"}));
  ASSERT_EQ(document.elements.size(), kinds.size());
  const auto& paragraph_element = document.elements[13];
  ASSERT_EQ(paragraph_element.annotations.size(), 2u);
  EXPECT_EQ(paragraph_element.annotations[0], (TextAnnotation{0, 4, annotation::Bold{}}));
  EXPECT_EQ(paragraph_element.annotations[1].start, 4u);
  ASSERT_TRUE(document.uris.size() == 1);
  EXPECT_EQ(document.uris[0].url, "https://example.org/");
  EXPECT_EQ(document.uris[0].label, "link");
}

TEST(MorvaneDocxDocument, RevisionsBecomeResultRecords) {
  DocxRevision insertion;
  insertion.id = "7";
  insertion.kind = DocxRevisionKind::Insertion;
  insertion.text = "a\nb";
  insertion.paragraph_index = 2;
  const DocumentRevision revision = to_document_revision(insertion);
  EXPECT_EQ(revision.revision_id, "7");
  EXPECT_EQ(revision.kind, RevisionKind::Insertion);
  ASSERT_TRUE(revision.anchor.has_value());
  EXPECT_EQ(revision.anchor->index, 2u);
  EXPECT_EQ(revision.delta.content,
            (std::vector<DiffLine>{{DiffLine::Kind::Added, "a"}, {DiffLine::Kind::Added, "b"}}));
  DocxRevision format;
  format.kind = DocxRevisionKind::FormatChange;
  format.properties.push_back({"bold", std::nullopt, "true"});
  EXPECT_EQ(to_document_revision(format).delta.property_changes,
            (std::vector<PropertyChange>{{"bold", std::nullopt, "true"}}));
}

}  // namespace
}  // namespace morvane::docx

namespace morvane::docx {
namespace {

TEST(MorvaneDocxDocument, TablesWriteCaptionAndHeaderRowFirst) {
  DocxPackage package;
  DocxTable table;
  table.properties = DocxTableProperties{};
  table.properties->caption = "Counts";
  for (const auto& [text, header] : std::vector<std::pair<std::string, bool>>{{"a", false}, {"H", true}}) {
    DocxTableRow row;
    row.is_header = header;
    DocxTableCell cell;
    cell.paragraphs.push_back(paragraph(text));
    row.cells.push_back(cell);
    table.rows.push_back(row);
  }
  package.body.tables.push_back(table);
  package.body.elements.emplace_back(BodyTable{0});
  DocxBuildSettings markdown;
  markdown.markdown = true;
  EXPECT_EQ(render_docx_content(package, markdown).text, "Counts\n\n| H   |\n| --- |\n| a   |");
  EXPECT_EQ(render_docx_content(package, {}).text, "Counts\n\na\nH");
}

}  // namespace
}  // namespace morvane::docx

namespace morvane::docx {
namespace {

TEST(MorvaneDocxDocument, ReferencesFollowTheirParagraphAndNotesUseKeys) {
  DocxPackage package;
  add(package, paragraph("see [^12] and [^a] and [cmt:x y] [cmt:]"));
  DocxNote note;
  note.id = "12";
  note.content.paragraphs.push_back(paragraph("text"));
  package.endnotes.push_back(note);
  const InternalDocument document = build_docx_document(package, {});
  ASSERT_EQ(document.elements.size(), 4u);
  EXPECT_EQ(document.elements[0].text, "see [^12] and [^a] and [cmt:x y] [cmt:]");
  EXPECT_EQ(document.elements[1].kind.code, InternalElementKind::FootnoteRef);
  EXPECT_EQ(document.elements[1].text, "12");
  EXPECT_EQ(document.elements[1].label, "fn12");
  EXPECT_EQ(document.elements[2].kind.code, InternalElementKind::CommentRef);
  EXPECT_EQ(document.elements[2].label, "cmtx y");
  EXPECT_EQ(document.elements[3].kind.code, InternalElementKind::FootnoteDefinition);
  EXPECT_EQ(document.elements[3].label, "fn12");
  EXPECT_EQ(document.elements[3].content_layer, ContentLayer::Footnote);
  EXPECT_EQ(document.relationships.size(), 2u);
}

}  // namespace
}  // namespace morvane::docx

namespace morvane::docx {
namespace {

TEST(MorvaneDocxDocument, TableGridRepeatsSpansAndFillsMerges) {
  DocxTable table;
  DocxTableRow first;
  DocxTableCell wide;
  wide.paragraphs = {paragraph(" top ")};
  wide.properties = DocxCellProperties{2, "restart"};
  first.cells = {wide};
  DocxTableRow second;
  DocxTableCell below;
  below.properties = DocxCellProperties{2, "continue"};
  second.cells = {below};
  table.rows = {first, second};
  EXPECT_EQ(docx_table_grid(table),
            (std::vector<std::vector<std::string>>{{"top", "top"}, {"top", "top"}}));
}

TEST(MorvaneDocxDocument, AnnotationsAreOrderedByKindAndMerged) {
  DocxPackage package;
  DocxParagraph p;
  for (const auto& [text, size] : std::vector<std::pair<std::string, std::int64_t>>{{"ab", 21}, {"cd", 24}}) {
    DocxRun run;
    run.text = text;
    run.bold = true;
    run.italic = text == "cd";
    run.font_size = size;
    p.runs.push_back(run);
  }
  add(package, p);
  const InternalDocument document = build_docx_document(package, {});
  ASSERT_EQ(document.elements.size(), 1u);
  const std::vector<TextAnnotation> expected = {
      {0, 4, annotation::Bold{}},
      {2, 4, annotation::Italic{}},
      {0, 2, annotation::FontSize{"10.5pt"}},
      {2, 4, annotation::FontSize{"12pt"}},
  };
  EXPECT_EQ(document.elements[0].annotations, expected);
}

}  // namespace
}  // namespace morvane::docx

namespace morvane::docx {
namespace {

TEST(MorvaneDocxDocument, AnchorLinksResolveToBookmarkedElements) {
  DocxPackage package;
  DocxParagraph toc;
  toc.is_toc = true;
  for (const std::string target : {"#sec", "#sec", "#missing"}) {
    DocxRun run;
    run.text = "go";
    run.hyperlink = target;
    toc.runs.push_back(run);
  }
  add(package, toc);
  DocxParagraph target = paragraph("Section");
  target.bookmarks = {"sec"};
  add(package, target);
  DocxParagraph mail = paragraph("");
  mail.runs[0].text = "write";
  mail.runs[0].hyperlink = "mailto:a@b.c";
  add(package, mail);
  const InternalDocument document = build_docx_document(package, {});
  ASSERT_EQ(document.relationships.size(), 2u);
  EXPECT_EQ(document.relationships[0].kind, RelationshipKind::TocEntry);
  EXPECT_EQ(document.relationships[0].target, RelationshipTarget(std::uint32_t{1}));
  EXPECT_EQ(document.relationships[1].target, RelationshipTarget(std::string("missing")));
  ASSERT_EQ(document.uris.size(), 4u);
  EXPECT_EQ(document.uris[0].kind, UriKind::Anchor);
  EXPECT_EQ(document.uris[3].kind, UriKind::Email);
  ASSERT_TRUE(document.elements[0].attributes.has_value());
}

}  // namespace
}  // namespace morvane::docx

namespace morvane::docx {
namespace {

TEST(MorvaneDocxDocument, PicturesBecomeImageElementsOnlyWithPlaceholders) {
  DocxPackage package;
  package.relationships["rId1"] = "media/a.png";
  DocxDrawing drawing;
  drawing.image_rel_id = "rId1";
  drawing.name = "Picture 1";
  drawing.extent_cx = 5'943'600;  // 6.5 inches
  drawing.extent_cy = 2'971'800;  // 3.25 inches
  package.body.drawings.push_back(drawing);
  package.body.elements.emplace_back(BodyDrawing{0});
  EXPECT_TRUE(build_docx_document(package, {}).elements.empty());
  const InternalDocument document = build_docx_document(package, {false, true});
  ASSERT_EQ(document.elements.size(), 1u);
  const InternalElement& image = document.elements[0];
  EXPECT_EQ(image.kind.code, InternalElementKind::Image);
  EXPECT_EQ(image.text, "Picture 1");
  ASSERT_TRUE(image.attributes.has_value());
  EXPECT_EQ(*image.attributes,
            (AttributeMap{{"image_uri", "media/a.png"}, {"width_inches", "6.50"}, {"height_inches", "3.25"}}));
}

}  // namespace
}  // namespace morvane::docx
