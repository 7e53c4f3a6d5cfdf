// The DOCX parser: body order and page breaks, text routing, symbols, note and comment markers,
// fields and links, tracked changes, tables, the shared budget, and the package reader over
// packages assembled here.
#include <gtest/gtest.h>

#include "morvane/extraction/docx/docx_parser.h"

#include "archive_builders.h"

namespace morvane::docx {
namespace {

constexpr std::string_view kNs =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")"
    R"( xmlns:v="urn:schemas-microsoft-com:vml")";

std::string body(std::string_view content) {
  return "<w:document" + std::string(kNs) + "><w:body>" + std::string(content) +
         "</w:body></w:document>";
}

DocxResult<DocxDocument> parse(std::string_view content, DocxParseContext& context,
                               const RelationshipMap& rels = {}) {
  static std::string text;
  text = body(content);
  return parse_docx_part(text, rels, context);
}

DocxDocument parse_ok(std::string_view content, const RelationshipMap& rels = {}) {
  DocxParseContext context;
  auto parsed = parse(content, context, rels);
  EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error().message());
  return parsed ? std::move(*parsed) : DocxDocument{};
}

// "P0", "T0", "D0", "PB" for each body element.
std::string order(const DocxDocument& document) {
  std::string out;
  for (const auto& element : document.elements) {
    if (!out.empty()) out += ' ';
    if (const auto* p = std::get_if<BodyParagraph>(&element)) out += "P" + std::to_string(p->index);
    if (const auto* t = std::get_if<BodyTable>(&element)) out += "T" + std::to_string(t->index);
    if (const auto* d = std::get_if<BodyDrawing>(&element)) out += "D" + std::to_string(d->index);
    if (std::holds_alternative<BodyPageBreak>(element)) out += "PB";
  }
  return out;
}

std::string run_texts(const DocxParagraph& paragraph) {
  std::string out;
  for (const auto& run : paragraph.runs) out += run.text;
  return out;
}

TEST(MorvaneDocxParser, BodyOrderPlacesDrawingsAndPageBreaks) {
  struct Case {
    std::string name;
    std::string content;
    std::string order;
  };
  const std::string drawing =
      R"(<w:drawing><wp:inline><wp:extent cx="914400" cy="457200"/><wp:docPr id="1" descr="pic"/>)"
      R"(<a:graphic><a:graphicData><a:blip r:embed="rId5"/></a:graphicData></a:graphic></wp:inline></w:drawing>)";
  const std::vector<Case> cases = {
      {"drawing before its paragraph", "<w:p><w:r>" + drawing + "</w:r></w:p>", "D0 P0"},
      {"break inside paragraph", R"(<w:p><w:r><w:t>a</w:t><w:br w:type="page"/><w:t>b</w:t></w:r></w:p>)",
       "P0 PB"},
      {"break before paragraph text", R"(<w:p><w:r><w:br w:type="page"/><w:t>b</w:t></w:r></w:p>)",
       "PB P0"},
      {"rendered break after a page break adds none",
       R"(<w:p><w:r><w:br w:type="page"/><w:lastRenderedPageBreak/><w:t>b</w:t></w:r></w:p>)", "PB P0"},
      {"rendered break after new text",
       R"(<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:lastRenderedPageBreak/><w:t>b</w:t></w:r></w:p>)",
       "P0 PB P1"},
      {"break in nested table goes after the table",
       R"(<w:tbl><w:tr><w:tc><w:tbl><w:tr><w:tc><w:p><w:r><w:t>x</w:t><w:br w:type="page"/></w:r></w:p></w:tc></w:tr></w:tbl></w:tc></w:tr></w:tbl><w:p><w:r><w:t>after</w:t></w:r></w:p>)",
       "T0 PB P0"},
      {"break after paragraph end", R"(<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:br w:type="page"/></w:r></w:p>)",
       "P0 PB P1"},
  };
  for (const auto& c : cases) {
    DocxParseContext context;
    auto parsed = parse(c.content, context);
    ASSERT_TRUE(parsed.has_value()) << c.name << ": " << parsed.error().message();
    EXPECT_EQ(order(*parsed), c.order) << c.name;
  }
  const DocxDocument pic = parse_ok("<w:p><w:r>" + drawing + "</w:r></w:p>");
  ASSERT_EQ(pic.drawings.size(), 1u);
  EXPECT_EQ(pic.drawings[0].image_rel_id, "rId5");
  EXPECT_EQ(pic.drawings[0].extent_cx, 914400);
  EXPECT_EQ(pic.drawings[0].description, "pic");
  const DocxDocument ab = parse_ok(R"(<w:p><w:r><w:t>a</w:t><w:br w:type="page"/><w:t>b</w:t></w:r></w:p>)");
  EXPECT_EQ(run_texts(ab.paragraphs[0]), "ab");
}

TEST(MorvaneDocxParser, TextRoutingAndInlineCharacters) {
  struct Case {
    std::string content;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r></w:p>", "a\tb"},
      {"<w:p><w:tab/><w:r><w:t>a</w:t></w:r></w:p>", "a"},
      {"<w:p><w:r><w:t>a</w:t><w:br/><w:t>b</w:t></w:r></w:p>", "a\nb"},
      {"<w:p><w:r><w:t>a</w:t><w:noBreakHyphen/></w:r></w:p>", "a\u2011"},
      {"<w:p><w:t>lost</w:t><w:r><w:t>kept</w:t></w:r></w:p>", "kept"},
      {"<w:p><w:r><w:delText>gone</w:delText><w:t>here</w:t></w:r></w:p>", "here"},
      {"<w:p><w:r><w:t><![CDATA[cdata]]>x</w:t></w:r></w:p>", "x"},
      {"<w:p><w:r><w:t>a&amp;b&#65;</w:t></w:r></w:p>", "a&bA"},
      {R"(<w:p><w:r><w:sym w:font="Symbol" w:char="F0B7"/></w:r></w:p>)", "\uF0B7"},
      {R"(<w:p><w:r><w:footnoteReference w:id="1"/><w:footnoteReference w:id="2"/><w:endnoteReference w:id="0"/></w:r></w:p>)",
       "[^1][^2]"},
      {R"(<w:p><w:r><w:t>c</w:t><w:commentReference w:id="4"/></w:r></w:p>)", "c[cmt:4]"},
  };
  for (const auto& c : cases) {
    const DocxDocument document = parse_ok(c.content);
    ASSERT_EQ(document.paragraphs.size(), 1u) << c.content;
    EXPECT_EQ(run_texts(document.paragraphs[0]), c.text) << c.content;
  }
  const DocxDocument outside = parse_ok(R"(<w:p><w:commentReference w:id="9"/></w:p>)");
  EXPECT_EQ(outside.comment_reference_ids, std::vector<std::string>{"9"});
}

TEST(MorvaneDocxParser, UnmappableSymbolsWarnOnceInDebugForm) {
  DocxParseContext context;
  auto parsed = parse(R"(<w:p><w:r><w:sym w:font="Symbol" w:char="zz"/><w:sym w:font="Symbol" w:char="zz"/>)"
                      R"(<w:sym/><w:sym w:char="D800"/></w:r></w:p>)",
                      context);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(run_texts(parsed->paragraphs[0]), "\uFFFD\uFFFD\uFFFD\uFFFD");
  const std::vector<ProcessingWarning> expected = {
      {"docx", R"(Could not map w:sym character code Some("zz") in font Some("Symbol"); inserted a placeholder)"},
      {"docx", "Could not map w:sym character code None in font None; inserted a placeholder"},
      {"docx", R"(Could not map w:sym character code Some("D800") in font None; inserted a placeholder)"},
  };
  EXPECT_EQ(context.warnings, expected);
}

TEST(MorvaneDocxParser, ParagraphPropertiesAndBookmarks) {
  const DocxDocument document = parse_ok(
      R"(<w:p><w:pPr><w:pStyle w:val="Heading2"/><w:numPr><w:ilvl w:val="12"/><w:numId w:val="3"/></w:numPr></w:pPr>)"
      R"(<w:bookmarkStart w:name="_GoBack"/><w:bookmarkStart w:name=""/><w:bookmarkStart w:name="keep"/></w:p>)"
      R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="-3"/></w:numPr></w:pPr></w:p>)"
      R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="x"/><w:numId w:val="y"/></w:numPr></w:pPr></w:p>)");
  ASSERT_EQ(document.paragraphs.size(), 3u);
  EXPECT_EQ(document.paragraphs[0].style_id, "Heading2");
  EXPECT_EQ(document.paragraphs[0].ilvl, 8);
  EXPECT_EQ(document.paragraphs[0].num_id, 3);
  EXPECT_EQ(document.paragraphs[0].bookmarks, std::vector<std::string>{"keep"});
  EXPECT_EQ(document.paragraphs[1].ilvl, 0);
  EXPECT_FALSE(document.paragraphs[2].ilvl.has_value());
  EXPECT_FALSE(document.paragraphs[2].num_id.has_value());
}

TEST(MorvaneDocxParser, FieldsLinksAndTablesOfContents) {
  const RelationshipMap rels = {{"rId1", "https://example.org/x"}};
  const DocxDocument document = parse_ok(
      // hyperlink by relationship and by anchor
      R"(<w:p><w:hyperlink r:id="rId1"><w:r><w:t>rel</w:t></w:r></w:hyperlink>)"
      R"(<w:hyperlink w:anchor="sec"><w:r><w:t>anchor</w:t></w:r></w:hyperlink><w:r><w:t>plain</w:t></w:r></w:p>)"
      // HYPERLINK field with a quoted URL
      R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> HYPERLINK "https://q.example/p?a=1" </w:instrText></w:r>)"
      R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>field</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r><w:r><w:t>after</w:t></w:r></w:p>)"
      // \l bookmark link
      R"(<w:p><w:fldSimple w:instr="HYPERLINK \l &quot;target&quot;"><w:r><w:t>jump</w:t></w:r></w:fldSimple></w:p>)"
      // TOC field and TOC content control
      R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/><w:instrText>TOC \o "1-3"</w:instrText><w:fldChar w:fldCharType="separate"/></w:r></w:p>)"
      R"(<w:p><w:r><w:t>Entry</w:t><w:fldChar w:fldCharType="end"/></w:r></w:p>)"
      R"(<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val="Table of Contents"/></w:docPartObj></w:sdtPr>)"
      R"(<w:sdtContent><w:p><w:r><w:t>Toc</w:t></w:r></w:p></w:sdtContent></w:sdt><w:p><w:r><w:t>Body</w:t></w:r></w:p>)",
      rels);
  ASSERT_EQ(document.paragraphs.size(), 7u);
  const auto& first = document.paragraphs[0].runs;
  EXPECT_EQ(first[0].hyperlink, "https://example.org/x");
  EXPECT_EQ(first[1].hyperlink, "#sec");
  EXPECT_FALSE(first[2].hyperlink.has_value());
  const auto& field = document.paragraphs[1].runs;
  EXPECT_EQ(field[3].text, "field");
  EXPECT_EQ(field[3].hyperlink, "https://q.example/p?a=1");
  EXPECT_FALSE(field.back().hyperlink.has_value());
  EXPECT_EQ(document.paragraphs[2].runs[0].hyperlink, "#target");
  EXPECT_FALSE(document.paragraphs[3].is_toc);  // the paragraph holding the field's start
  EXPECT_TRUE(document.paragraphs[4].is_toc);
  EXPECT_TRUE(document.paragraphs[5].is_toc);
  EXPECT_FALSE(document.paragraphs[6].is_toc);
}

TEST(MorvaneDocxParser, TrackedChangesNumberGeneratedIdsPerCall) {
  const std::string content =
      R"(<w:p><w:del w:author="A"><w:r><w:delText>x</w:delText></w:r></w:del>)"
      R"(<w:ins w:id="5" w:author="B"><w:r><w:t>y</w:t></w:r></w:ins>)"
      R"(<w:ins><w:r><w:t>z</w:t></w:r></w:ins></w:p>)"
      R"(<w:p><w:r><w:rPr><w:i/><w:b w:val="0"/><w:rPrChange w:author="C"><w:rPr><w:b/></w:rPr></w:rPrChange></w:rPr><w:t>w</w:t></w:r></w:p>)";
  for (int call = 0; call < 2; ++call) {
    const DocxDocument document = parse_ok(content);
    ASSERT_EQ(document.revisions.size(), 4u);
    EXPECT_EQ(document.revisions[0].id, "docx-del-0");
    EXPECT_EQ(document.revisions[0].text, "x");
    EXPECT_EQ(document.revisions[1].id, "5");
    EXPECT_EQ(document.revisions[2].id, "docx-ins-1");
    EXPECT_EQ(document.revisions[3].id, "docx-fmt-2");
    EXPECT_EQ(document.revisions[3].paragraph_index, 1u);
    ASSERT_EQ(document.revisions[3].properties.size(), 2u);
    EXPECT_EQ(document.revisions[3].properties[0].name, "italic");
    EXPECT_FALSE(document.revisions[3].properties[0].from.has_value());
    EXPECT_EQ(document.revisions[3].properties[1].name, "bold");
    EXPECT_EQ(document.revisions[3].properties[1].from, "true");
    EXPECT_EQ(document.revisions[3].properties[1].to, "false");
    EXPECT_EQ(run_texts(document.paragraphs[0]), "yz");
  }
}

TEST(MorvaneDocxParser, TablesFlattenNestedTablesAndClampSpans) {
  const DocxDocument document = parse_ok(
      R"(<w:tbl><w:tblGrid><w:gridCol w:w="100"/><w:gridCol w:w="x"/></w:tblGrid><w:tr>)"
      R"(<w:tc><w:tcPr><w:gridSpan w:val="0"/></w:tcPr><w:p><w:r><w:t>a</w:t></w:r></w:p>)"
      R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>inner1</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>inner2</w:t></w:r></w:p></w:tc></w:tr></w:tbl></w:tc>)"
      R"(<w:tc><w:tcPr><w:gridSpan w:val="1025"/></w:tcPr><w:p/></w:tc>)"
      R"(<w:tc><w:tcPr><w:gridSpan w:val="3"/><w:vMerge w:val="restart"/></w:tcPr><w:p/></w:tc>)"
      R"(<w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>)");
  ASSERT_EQ(document.tables.size(), 1u);
  EXPECT_EQ(order(document), "T0");
  const DocxTable& table = document.tables[0];
  EXPECT_EQ(table.grid, std::vector<std::int32_t>{100});
  ASSERT_EQ(table.rows.size(), 1u);
  const auto& cells = table.rows[0].cells;
  ASSERT_EQ(cells.size(), 4u);
  ASSERT_EQ(cells[0].paragraphs.size(), 3u);
  EXPECT_EQ(run_texts(cells[0].paragraphs[2]), "inner2");
  EXPECT_EQ(cells[0].properties->grid_span, 1u);
  EXPECT_EQ(cells[1].properties->grid_span, 1024u);
  EXPECT_EQ(cells[2].properties->grid_span, 3u);
  EXPECT_EQ(cells[2].properties->v_merge, "restart");
  EXPECT_EQ(cells[3].properties->v_merge, "continue");
}

TEST(MorvaneDocxParser, MathAndTextBoxesKeepTheirCharacters) {
  const DocxDocument document = parse_ok(
      R"(<w:p xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math"><m:oMath><m:r><m:t>x+1</m:t></m:r></m:oMath>)"
      R"(<m:oMathPara><m:oMath><m:r><m:t>a</m:t></m:r></m:oMath><m:oMath><m:r><m:t>b</m:t></m:r></m:oMath></m:oMathPara></w:p>)"
      R"(<w:p><w:r><mc:AlternateContent><mc:Choice><w:drawing><wp:anchor><a:graphic><a:graphicData>)"
      R"(<w:txbxContent><w:p><w:r><w:t>box</w:t></w:r></w:p></w:txbxContent></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>)"
      R"(<mc:Fallback><w:pict><v:shape><v:textbox><w:txbxContent><w:p><w:r><w:t>box</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback>)"
      R"(</mc:AlternateContent></w:r></w:p>)"
      R"(<w:p><w:r><w:pict><v:shape><v:textbox><w:txbxContent><w:p><w:r><w:t>vml</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>)");
  ASSERT_EQ(document.paragraphs[0].runs.size(), 2u);
  EXPECT_EQ(document.paragraphs[0].runs[0].math_latex, "x+1");
  EXPECT_FALSE(document.paragraphs[0].runs[0].math_display);
  EXPECT_EQ(document.paragraphs[0].runs[1].math_latex, "a \\\\ b");
  EXPECT_TRUE(document.paragraphs[0].runs[1].math_display);
  ASSERT_EQ(document.drawings.size(), 2u);
  EXPECT_EQ(document.drawings[0].text_box_text, "box");
  EXPECT_EQ(document.drawings[1].text_box_text, "vml");
}

TEST(MorvaneDocxParser, StopTagReadsToTheMatchingEnd) {
  const std::string text =
      "<w:comments" + std::string(kNs) +
      "><w:comment w:id=\"1\"><w:p><w:r><w:t>a</w:t></w:r></w:p><w:comment><w:p><w:r><w:t>b</w:t></w:r></w:p></w:comment>"
      "<w:p><w:r><w:t>c</w:t></w:r></w:p></w:comment><w:comment w:id=\"2\"><w:p><w:r><w:t>d</w:t></w:r></w:p></w:comment></w:comments>";
  xml::XmlPullReader reader(text);
  ASSERT_TRUE(reader.next().has_value());  // w:comments
  ASSERT_TRUE(reader.next().has_value());  // the first w:comment
  DocxParseContext context;
  auto parsed = parse_docx_body(reader, {}, "w:comment", context);
  ASSERT_TRUE(parsed.has_value());
  ASSERT_EQ(parsed->paragraphs.size(), 3u);
  EXPECT_EQ(run_texts(parsed->paragraphs[2]), "c");
}

TEST(MorvaneDocxParser, BudgetLimitsStopTheParse) {
  struct Case {
    std::string name;
    DocxSecurityBudget budget;
    std::string content;
    std::string message;
  };
  const auto with = [](auto change) {
    DocxSecurityBudget budget;
    change(budget);
    return budget;
  };
  const std::string para = "<w:p><w:r><w:t>hello</w:t></w:r></w:p>";
  const std::vector<Case> cases = {
      {"iterations", with([](auto& b) { b.max_iterations = 10; }), para + para,
       "DOCX parsing failed: Security limit exceeded: Too many iterations: 11 (max: 10)"},
      {"depth", with([](auto& b) { b.max_depth = 4; }), para,
       "DOCX parsing failed: Security limit exceeded: Nesting too deep: 5 levels (max: 4)"},
      {"entity", with([](auto& b) { b.max_entity_length = 4; }), para,
       "DOCX parsing failed: Security limit exceeded: Entity too long: 5 chars (max: 4)"},
      {"content", with([](auto& b) { b.max_content_bytes = 8; }), para + para,
       "DOCX parsing failed: Security limit exceeded: Content too large: 10 bytes (max: 8 bytes)"},
      {"cells", with([](auto& b) { b.max_table_cells = 1; }),
       "<w:tbl><w:tr><w:tc><w:p/></w:tc><w:tc><w:p/></w:tc></w:tr></w:tbl>",
       "DOCX parsing failed: Security limit exceeded: Too many table cells: 2 (max: 1)"},
      {"drawing never closed", DocxSecurityBudget{}, "<w:p><w:r><w:drawing><wp:inline>",
       "DOCX parsing failed: XML parsing error: "},
  };
  for (const auto& c : cases) {
    DocxParseContext context;
    context.budget = c.budget;
    std::string text = c.content;
    if (c.name != "drawing never closed") text = body(c.content);
    auto parsed = parse_docx_part(text, {}, context);
    ASSERT_FALSE(parsed.has_value()) << c.name;
    EXPECT_EQ(parsed.error().kind(), ExtractionError::Kind::Parsing) << c.name;
    EXPECT_TRUE(parsed.error().message().starts_with(c.message))
        << c.name << ": " << parsed.error().message();
  }
}

TEST(MorvaneDocxParser, BudgetFromLimitsAndSaturation) {
  const DocxSecurityBudget defaults = DocxSecurityBudget::from_limits(std::nullopt);
  EXPECT_EQ(defaults.max_depth, 1024u);
  EXPECT_EQ(defaults.max_iterations, 10'000'000u);
  SecurityLimits limits;
  limits.max_nesting_depth = 50;
  limits.max_xml_depth = 40;
  EXPECT_EQ(DocxSecurityBudget::from_limits(limits).max_depth, 40u);
  DocxSecurityBudget budget;
  budget.iterations = std::numeric_limits<std::uint64_t>::max();
  budget.max_iterations = std::numeric_limits<std::uint64_t>::max();
  EXPECT_TRUE(budget.count_event().has_value());  // saturates instead of wrapping to 0
  budget.leave_element();
  EXPECT_EQ(budget.depth, 0u);
}

// ---- package reader ----

using Entries = std::vector<std::pair<std::string, std::string>>;

std::vector<std::uint8_t> package_bytes(const Entries& entries) {
  const std::string zip = morvane::testing::build_zip(entries).bytes;
  return {zip.begin(), zip.end()};
}

std::string part(std::string_view root, std::string_view content) {
  return "<w:" + std::string(root) + std::string(kNs) + ">" + std::string(content) + "</w:" +
         std::string(root) + ">";
}

std::string rels(std::string_view inner) {
  return R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
         std::string(inner) + "</Relationships>";
}

TEST(MorvaneDocxParser, PackageReadsNotesCommentsHeadersInOrder) {
  const std::string p = "<w:p><w:r><w:t>{}</w:t></w:r></w:p>";
  const auto para = [](std::string_view text) {
    return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
  };
  const Entries entries = {
      {"word/document.xml", body(para("Body") + R"(<w:p><w:r><w:commentReference w:id="3"/><w:commentReference w:id="8"/></w:r></w:p>)")},
      {"word/_rels/document.xml.rels",
       rels(R"(<Relationship Id="r1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="../header3.xml"/>)"
            R"(<Relationship Id="r2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer2.xml"/>)")},
      {"word/footer2.xml", part("ftr", para("F2"))},
      {"word/header10.xml", part("hdr", para("H10"))},
      {"word/header1.xml", part("hdr", para("H1"))},
      {"word/footnotes.xml",
       part("footnotes", R"(<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:t>sep</w:t></w:r></w:p></w:footnote>)"
                         R"(<w:footnote w:type="continuationNotice" w:id="5"><w:p/></w:footnote>)"
                         R"(<w:footnote w:id="0"><w:p><w:r><w:t>zero</w:t></w:r></w:p></w:footnote>)"
                         R"(<w:footnote w:id="1"><w:p><w:r><w:t>one</w:t></w:r></w:p></w:footnote>)")},
      {"word/comments.xml", part("comments", R"(<w:comment w:id="3" w:author="Ann">)" + para("note") + "</w:comment>")},
      {"word/numbering.xml",
       part("numbering", R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="4"/><w:numFmt w:val="decimal"/></w:lvl></w:abstractNum><w:bad <w:num w:numId="2"><w:abstractNumId w:val="0"/></w:num>)")},
  };
  const auto bytes = package_bytes(entries);
  const auto copy = bytes;
  auto package = parse_docx_package(bytes, ExtractionConfig{});
  ASSERT_TRUE(package.has_value()) << package.error().message();
  EXPECT_EQ(bytes, copy);
  std::vector<std::string> headers;
  for (const auto& h : package->headers) headers.push_back(h.part);
  for (const auto& f : package->footers) headers.push_back(f.part);
  EXPECT_EQ(headers, (std::vector<std::string>{"word/header1.xml", "word/header10.xml", "word/footer2.xml"}));
  std::vector<std::string> notes;
  for (const auto& n : package->footnotes) notes.push_back(n.id);
  EXPECT_EQ(notes, (std::vector<std::string>{"0", "1"}));
  ASSERT_EQ(package->comments.size(), 1u);
  EXPECT_EQ(package->comments[0].author, "Ann");
  EXPECT_EQ(package->numbering.at(2).at(0).format, "decimal");
  EXPECT_EQ(package->numbering.at(2).at(0).start, 4);
  const std::vector<ProcessingWarning> expected = {
      {"docx", "Comment reference '8' has no matching comment"},
      {"docx", "Header relationship target 'word/../header3.xml' could not be read; that header was dropped"},
  };
  EXPECT_EQ(package->warnings, expected);
}

TEST(MorvaneDocxParser, PackageFailures) {
  struct Case {
    std::string name;
    Entries entries;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no main part", {{"[Content_Types].xml", "<Types/>"}},
       "DOCX parsing failed: Required file not found in DOCX: word/document.xml"},
      {"malformed comments",
       {{"word/document.xml", body("")}, {"word/comments.xml", part("comments", "<w:comment w:id=\"1\"><w:p></w:comment>")}},
       "DOCX parsing failed: XML parsing error: "},
      {"iterations shared with a header",
       {{"word/document.xml", body("<w:p/>")}, {"word/header1.xml", part("hdr", "<w:p/><w:p/><w:p/>")}},
       "DOCX parsing failed: Security limit exceeded: Too many iterations: 9 (max: 8)"},
  };
  for (const auto& c : cases) {
    ExtractionConfig config;
    if (c.name == "iterations shared with a header") {
      config.security_limits = SecurityLimits{};
      config.security_limits->max_iterations = 8;
    }
    auto package = parse_docx_package(package_bytes(c.entries), config);
    ASSERT_FALSE(package.has_value()) << c.name;
    EXPECT_TRUE(package.error().message().starts_with(c.message))
        << c.name << ": " << package.error().message();
  }
}

TEST(MorvaneDocxParser, CancellationStopsALargeBody) {
  std::string content;
  for (int i = 0; i < 5000; ++i) content += "<w:p><w:r><w:t>x</w:t></w:r></w:p>";
  ExtractionConfig config;
  config.cancel_token = std::make_shared<CancellationFlag>();
  config.cancel_token->cancel();
  auto package = parse_docx_package(package_bytes({{"word/document.xml", body(content)}}), config);
  ASSERT_FALSE(package.has_value());
  EXPECT_EQ(package.error().kind(), ExtractionError::Kind::Cancelled);
  EXPECT_EQ(package.error().to_string(), "Extraction cancelled");
}

TEST(MorvaneDocxParser, HeaderFooterPartsAreListedHeadersFirstByNumber) {
  const std::vector<std::string> names = {"word/footer2.xml", "word/header10.xml", "word/header1.xml",
                                          "word/headerx.xml", "word/footer1.xml.rels", "word/header.xml"};
  EXPECT_EQ(list_header_footer_parts(names),
            (std::vector<std::string>{"word/header1.xml", "word/header10.xml", "word/footer2.xml"}));
}

}  // namespace
}  // namespace morvane::docx

namespace morvane::docx {
namespace {

TEST(MorvaneDocxParser, TablePropertiesAndLookFlags) {
  struct Case {
    std::string look;
    DocxTableLook flags;
  };
  const std::vector<Case> cases = {
      {R"(<w:tblLook w:val="04A0"/>)", {true, false, true, false, false, true}},
      {R"(<w:tblLook w:val="04A0" w:firstRow="true" w:lastRow="1"/>)", {false, true, false, false, false, false}},
      {R"(<w:tblLook w:val="zz"/>)", {}},
      {R"(<w:tblLook/>)", {}},
  };
  for (const auto& c : cases) {
    const DocxDocument document = parse_ok(
        R"(<w:tbl><w:tblPr><w:tblStyle w:val="Grid"/><w:jc w:val="center"/><w:tblCaption w:val="Cap"/>)" +
        c.look + R"(</w:tblPr><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p><w:pPr><w:jc w:val="right"/></w:pPr></w:p>)");
    ASSERT_EQ(document.tables.size(), 1u);
    ASSERT_TRUE(document.tables[0].properties.has_value());
    const DocxTableProperties& properties = *document.tables[0].properties;
    EXPECT_EQ(properties.look, c.flags) << c.look;
    EXPECT_EQ(properties.style_id, "Grid");
    EXPECT_EQ(properties.alignment, "center");  // the paragraph's w:jc does not reach the table
    EXPECT_EQ(properties.caption, "Cap");
  }
  EXPECT_FALSE(parse_ok("<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>").tables[0].properties.has_value());
}

}  // namespace
}  // namespace morvane::docx
