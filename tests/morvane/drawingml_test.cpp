#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane/extraction/drawingml/drawingml.h"

namespace morvane {
namespace {

using xml::XmlDocument;

constexpr std::string_view kNamespaces =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""
    " xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
    " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
    " xmlns:o=\"urn:other\"";

XmlDocument tree(std::string_view element) {
  auto document = xml::parse_xml_tree("<p:root" + std::string(kNamespaces) + ">" +
                                      std::string(element) + "</p:root>");
  if (!document) throw std::runtime_error(document.error().text());
  return std::move(*document);
}

std::uint32_t first(const XmlDocument& document) { return document.node(document.root()).first_child; }

std::string frame(std::string_view uri, std::string_view data) {
  return "<p:graphicFrame><a:graphic><a:graphicData uri=\"" + std::string(uri) + "\">" +
         std::string(data) + "</a:graphicData></a:graphic></p:graphicFrame>";
}

// "table:[[cell runs joined by |],...]", "chart:ID", "diagram:ID" or "none".
std::string describe(const Result<std::optional<GraphicFrameContent>>& content) {
  if (!content) return "error: " + content.error().to_string();
  if (!*content) return "none";
  if (const auto* chart = std::get_if<ChartFrame>(&**content)) return "chart:" + chart->relationship_id;
  if (const auto* diagram = std::get_if<DiagramFrame>(&**content)) {
    return "diagram:" + diagram->relationship_id;
  }
  std::string out = "table:";
  for (const auto& row : std::get<TableFrame>(**content).rows) {
    out += "[";
    for (const auto& cell : row) {
      out += "(";
      for (const auto& run : cell) out += run.text + "|";
      out += ")";
    }
    out += "]";
  }
  return out;
}

TEST(MorvaneDrawingMl, GraphicFrames) {
  const std::string table_uri(kDrawingTableUri);
  const std::string chart_uri(kDrawingChartNamespace);
  const std::string diagram_uri(kDrawingDiagramNamespace);
  const std::string cell = "<a:tc><a:txBody><a:p><a:r><a:t>{}</a:t></a:r></a:p></a:txBody></a:tc>";
  const auto text_cell = [&](std::string_view text) {
    std::string out = cell;
    out.replace(out.find("{}"), 2, text);
    return out;
  };
  struct Case {
    std::string xml;
    std::string result;
  };
  const Case cases[] = {
      {frame(table_uri, ""), "none"},
      {frame(table_uri,
             "<a:tbl><a:tblGrid/><a:tr>" + text_cell("A") +
                 "<a:tc><a:txBody><a:p><a:r><a:t>B1</a:t></a:r></a:p><a:p><a:r><a:t>B2</a:t></a:r>"
                 "</a:p></a:txBody></a:tc><a:tc/></a:tr><a:tr/></a:tbl>"),
       "table:[(A|)(B1|B2|)()][]"},
      // Office Math in a cell gives no equation without the part's source text; the fallback
      // branch's runs stand in.
      {frame(table_uri,
             "<a:tbl><a:tr><a:tc><a:txBody><a:p><mc:AlternateContent><mc:Choice Requires=\"a14\">"
             "<m:oMathPara><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath></m:oMathPara></mc:Choice>"
             "<mc:Fallback><a:r><a:t>fallback</a:t></a:r></mc:Fallback></mc:AlternateContent>"
             "</a:p></a:txBody></a:tc></a:tr></a:tbl>"),
       "table:[(fallback|)]"},
      {frame(chart_uri, "<c:chart r:id=\"rId5\"/>"), "chart:rId5"},
      {frame(chart_uri, "<c:chart/>"), "none"},
      {frame(chart_uri, "<o:chart r:id=\"rId5\"/>"), "none"},
      {frame(diagram_uri, "<dgm:relIds r:dm=\"rId7\" r:lo=\"rId8\"/>"), "diagram:rId7"},
      {frame(diagram_uri, "<dgm:relIds r:lo=\"rId8\"/>"), "none"},
      {frame("http://schemas.openxmlformats.org/drawingml/2006/picture", "<a:tbl/>"), "none"},
      {frame(table_uri + "/", "<a:tbl/>"), "none"},
      {"<p:graphicFrame><a:graphic><a:graphicData/></a:graphic></p:graphicFrame>", "none"},
      {"<p:graphicFrame/>", "none"},
  };
  for (const auto& c : cases) {
    const auto doc = tree(c.xml);
    EXPECT_EQ(describe(classify_graphic_frame(doc, first(doc))), c.result) << c.xml;
  }
}

TEST(MorvaneDrawingMl, RunProperties) {
  struct Case {
    std::string attributes;
    DrawingRunFormat format;
  };
  const DrawingRunFormat inherited{.bold = true, .italic = true, .underline = true,
                                   .strikethrough = true, .font_size = 1200, .lang = "de-DE"};
  const Case cases[] = {
      {"", inherited},
      {"b=\"TRUE\" i=\"1\"", inherited},
      {"b=\"on\" i=\"0\"", {.underline = true, .strikethrough = true, .font_size = 1200, .lang = "de-DE"}},
      {"u=\"sng\" strike=\"dblStrike\"", inherited},
      {"u=\"none\" strike=\"noStrike\"", {.bold = true, .italic = true, .font_size = 1200, .lang = "de-DE"}},
      {"sz=\"1800\"", {.bold = true, .italic = true, .underline = true, .strikethrough = true, .font_size = 1800, .lang = "de-DE"}},
      {"sz=\"+1800\"", {.bold = true, .italic = true, .underline = true, .strikethrough = true, .font_size = 1800, .lang = "de-DE"}},
      {"sz=\"-5\"", {.bold = true, .italic = true, .underline = true, .strikethrough = true, .lang = "de-DE"}},
      {"sz=\"99999999999\"", {.bold = true, .italic = true, .underline = true, .strikethrough = true, .lang = "de-DE"}},
      {"sz=\"\"", {.bold = true, .italic = true, .underline = true, .strikethrough = true, .lang = "de-DE"}},
      {"sz=\"+\" lang=\"en-US\"", {.bold = true, .italic = true, .underline = true, .strikethrough = true, .lang = "en-US"}},
  };
  for (const auto& c : cases) {
    const auto doc = tree("<a:rPr " + c.attributes + "/>");
    DrawingRunFormat format = inherited;
    EXPECT_EQ(resolve_drawing_relationship(doc, first(doc), format), std::nullopt);
    EXPECT_EQ(format, c.format) << c.attributes;
  }
  const auto links = tree(
      "<a:rPr><o:hlinkClick r:id=\"rIdOther\"/><a:hlinkClick r:id=\"rId1\"/>"
      "<a:hlinkClick r:id=\"rId2\"/></a:rPr>");
  DrawingRunFormat format;
  EXPECT_EQ(resolve_drawing_relationship(links, first(links), format), "rId1");
  const auto bare = tree("<a:rPr><a:hlinkClick/></a:rPr>");
  EXPECT_EQ(resolve_drawing_relationship(bare, first(bare), format), std::nullopt);
}

TEST(MorvaneDrawingMl, ParagraphRuns) {
  const auto doc = tree(
      "<a:p><a:r><a:rPr b=\"1\" sz=\"2400\"><a:hlinkClick r:id=\"rId3\"/></a:rPr><a:t>Hello</a:t></a:r>"
      "<a:br/><a:fld type=\"slidenum\"><a:t>4</a:t></a:fld><a:endParaRPr/></a:p>");
  const auto runs = read_drawing_paragraph(doc, first(doc), true, {}).value();
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].text, "Hello");
  EXPECT_TRUE(runs[0].format.bold);
  EXPECT_EQ(runs[0].format.font_size, 2400u);
  EXPECT_EQ(runs[0].hyperlink_id, "rId3");
  EXPECT_TRUE(runs[1].line_break);
  EXPECT_EQ(runs[2].text, "4");
  EXPECT_TRUE(runs[3].line_break);
  const auto empty = tree("<a:p><a:endParaRPr/></a:p>");
  EXPECT_TRUE(read_drawing_paragraph(empty, first(empty), true, {}).value().empty());
}

TEST(MorvaneDrawingMl, PictureReferences) {
  struct Case {
    std::string xml;
    std::string result;  // "id|description" or the error
  };
  const Case cases[] = {
      {"<p:pic><p:nvPicPr><p:cNvPr id=\"4\" descr=\"A cat\"/></p:nvPicPr>"
       "<p:blipFill><a:blip r:embed=\"rId2\"/><a:blip r:embed=\"rId9\"/></p:blipFill></p:pic>",
       "rId2|A cat"},
      {"<p:pic><p:nvPicPr><p:cNvPr descr=\"\"/></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId2\"/>"
       "</p:blipFill><p:cNvPr descr=\"later\"/></p:pic>",
       "rId2|-"},
      {"<p:pic><o:nvPicPr><o:cNvPr descr=\"other namespace\"/></o:nvPicPr>"
       "<a:blip r:embed=\"rId2\"/></p:pic>",
       "rId2|other namespace"},
      {"<p:pic><o:cNvPr descr=\"not under nvPicPr\"/><a:blip r:embed=\"rId2\"/></p:pic>", "rId2|-"},
      {"<p:pic><p:blipFill/></p:pic>", "Parsing error: Image blip not found"},
      {"<p:pic><a:blip r:link=\"rId2\"/></p:pic>", "Parsing error: Image embed attribute not found"},
  };
  for (const auto& c : cases) {
    const auto doc = tree(c.xml);
    const auto reference = read_picture_reference(doc, first(doc));
    const std::string result =
        reference ? reference->embed_id + "|" + reference->description.value_or("-")
                  : reference.error().to_string();
    EXPECT_EQ(result, c.result) << c.xml;
    if (reference) {
      EXPECT_TRUE(reference->data.empty());
    }
  }
}

}  // namespace
}  // namespace morvane
