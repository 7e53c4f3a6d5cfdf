#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_builders.h"
#include "base/json/writer.h"
#include "morvane/extraction/office_metadata/element_lookup.h"
#include "morvane/extraction/office_metadata/office_properties.h"
#include "test_support.h"

namespace morvane {
namespace {

using testing::build_zip;

constexpr std::string_view kCoreOpen =
    "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
    "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:dcterms=\"http://purl.org/dc/terms/\" xmlns:o=\"urn:other\">";

// The package (kept alive by the caller) holding `part` under `name`.
struct Package {
  std::string bytes;
  ZipArchive archive;
};
Package package_with(std::string_view name, std::string_view part) {
  std::string bytes =
      build_zip({{"[Content_Types].xml", "<Types/>"}, {std::string(name), std::string(part)}}).bytes;
  auto archive = ZipArchive::open_memory(std::string_view(bytes));
  if (!archive) throw std::runtime_error(archive.error());
  return Package{std::move(bytes), std::move(*archive)};
}

xml::XmlDocument tree(std::string_view text) {
  auto document = xml::parse_xml_tree(text);
  if (!document) throw std::runtime_error(document.error().text());
  return std::move(*document);
}

TEST(MorvaneOfficeProps, CoreProperties) {
  auto p = package_with(
      "docProps/core.xml",
      std::string(kCoreOpen) +
          "<o:title>Other</o:title><dc:title>  Report  </dc:title><dc:creator>Ann</dc:creator>"
          "<dc:creator>   </dc:creator><dc:creator> Bob </dc:creator>"
          "<cp:keywords>a, b;c</cp:keywords><cp:revision>7</cp:revision>"
          "<dc:subject><b/>late text</dc:subject><dc:description>   </dc:description>"
          "<dcterms:created>2023-05-01T10:00:00Z</dcterms:created></cp:coreProperties>");
  const auto core = read_core_properties(p.archive);
  ASSERT_TRUE(core) << core.error().to_string();
  EXPECT_EQ(core->title, "Other");  // the first "title" in document order, any namespace
  EXPECT_EQ(core->creator, "Ann; Bob");
  EXPECT_EQ(core->keywords, "a, b;c");
  EXPECT_EQ(core->revision, "7");
  EXPECT_EQ(core->created, "2023-05-01T10:00:00Z");
  EXPECT_EQ(core->subject, std::nullopt);      // begins with an element
  EXPECT_EQ(core->description, std::nullopt);  // only white space
  EXPECT_EQ(core->modified, std::nullopt);

  auto empty = package_with("word/document.xml", "<w/>");
  EXPECT_EQ(read_core_properties(empty.archive).value(), CoreProperties{});
}

TEST(MorvaneOfficeProps, PropertyPartFailures) {
  struct Case {
    std::string_view part;
    std::string_view text;
  };
  const Case cases[] = {
      {"<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]><x/>",
       "Parsing error: Failed to parse core.xml: document type declaration is not allowed at line "
       "1 column 22"},
      {"", "Parsing error: Failed to parse core.xml: unexpected end of input at line 1 column 1"},
      {"<a><b></a>",
       "Parsing error: Failed to parse core.xml: mismatched end tag: expected </b>, found </a> at "
       "line 1 column 7"},
      {std::string_view("\xFF\xFE<\0a\0/\0>\0", 10),
       "Parsing error: Failed to read core.xml: stream did not contain valid UTF-8"},
  };
  for (const auto& c : cases) {
    auto p = package_with("docProps/core.xml", c.part);
    const auto core = read_core_properties(p.archive);
    ASSERT_FALSE(core);
    EXPECT_EQ(core.error().to_string(), c.text);
  }
  auto app = package_with("docProps/app.xml", "");
  EXPECT_TRUE(read_docx_app_properties(app.archive).error().message().starts_with(
      "Failed to parse app.xml: "));
  auto custom = package_with("docProps/custom.xml", "<x>");
  EXPECT_TRUE(read_custom_properties(custom.archive).error().message().starts_with(
      "Failed to parse custom.xml: "));
  auto meta = package_with("meta.xml", "<!DOCTYPE m><m/>");
  EXPECT_TRUE(read_odf_meta(meta.archive).error().message().starts_with("Failed to parse meta.xml: "));
}

TEST(MorvaneOfficeProps, ElementLookups) {
  const auto doc = tree(
      "<r><i>x</i><n> 42 </n><n>5</n><b> False </b><t></t><t>second</t><m><e/>after</m>"
      "<j>one</j><j> </j><j><e/>skip</j><j>two</j></r>");
  const std::uint32_t root = doc.root();
  EXPECT_EQ(first_element_i32(doc, root, "n"), 42);
  EXPECT_EQ(first_element_bool(doc, root, "b"), false);
  EXPECT_EQ(first_element_text(doc, root, "t"), std::nullopt);  // the first decides
  EXPECT_EQ(first_element_text(doc, root, "m"), std::nullopt);
  EXPECT_EQ(first_element_i32(doc, root, "m"), std::nullopt);
  EXPECT_EQ(first_element_bool(doc, root, "m"), std::nullopt);
  EXPECT_EQ(joined_element_texts(doc, root, "j", "; "), "one; two");
  EXPECT_EQ(joined_element_texts(doc, root, "missing", "; "), std::nullopt);
  EXPECT_EQ(first_element_text(doc, root, "I"), std::nullopt);  // letter case counts

  const std::pair<std::string_view, std::optional<std::int32_t>> integers[] = {
      {" 42 ", 42},        {"+7", 7},           {"-7", -7},           {"-2147483648", INT32_MIN},
      {"2147483647", INT32_MAX}, {"2147483648", std::nullopt}, {"-2147483649", std::nullopt},
      {"4.0", std::nullopt}, {"1e3", std::nullopt}, {"", std::nullopt},   {"-", std::nullopt},
      {"+", std::nullopt},  {"1,200", std::nullopt}, {"12 ", 12},        {"+-1", std::nullopt},
  };
  for (const auto& [text, value] : integers) {
    const auto d = tree("<r><v>" + std::string(text) + "</v></r>");
    EXPECT_EQ(first_element_i32(d, d.root(), "v"), value) << text;
  }
  const std::pair<std::string_view, std::optional<bool>> flags[] = {
      {"TRUE", true}, {" false ", false}, {"True", true}, {"1", std::nullopt},
      {"0", std::nullopt}, {"yes", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [text, value] : flags) {
    const auto d = tree("<r><v>" + std::string(text) + "</v></r>");
    EXPECT_EQ(first_element_bool(d, d.root(), "v"), value) << text;
  }
}

std::string app_part(std::string_view headings, std::string_view titles) {
  return "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
         "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">" +
         std::string(headings) + "<TitlesOfParts><vt:vector size=\"6\" baseType=\"lpstr\">" +
         std::string(titles) + "</vt:vector></TitlesOfParts></Properties>";
}

std::string heading_pairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out = "<HeadingPairs><vt:vector baseType=\"variant\">";
  for (const auto& [name, count] : pairs) {
    out += "<vt:variant><vt:lpstr>" + name + "</vt:lpstr></vt:variant><vt:variant><vt:i4>" +
           count + "</vt:i4></vt:variant>";
  }
  return out + "</vt:vector></HeadingPairs>";
}

TEST(MorvaneOfficeProps, PartTitlesForHeading) {
  const std::string six =
      "<vt:lpstr>Office</vt:lpstr><vt:lpstr>Arial</vt:lpstr><vt:lpstr>Calibri</vt:lpstr>"
      "<vt:lpstr>Intro</vt:lpstr><vt:lpstr> </vt:lpstr><vt:lpstr>End</vt:lpstr>";
  struct Case {
    std::string headings;
    std::string_view word;
    std::vector<std::string> titles;
  };
  const std::string huge = "18446744073709551615";
  const Case cases[] = {
      {heading_pairs({{"Theme", "1"}, {"Fonts Used", "2"}, {"Slide Titles", "3"}}), "slide",
       {"Intro", "End"}},
      {"", "slide", {"Office", "Arial", "Calibri", "Intro", "End"}},
      {heading_pairs({{"Theme", "1"}, {"Slide Titles", huge}}), "slide",
       {"Arial", "Calibri", "Intro", "End"}},
      {heading_pairs({{"Theme", huge}, {"Slide Titles", "2"}}), "slide", {}},
      {heading_pairs({{"Theme", "-1"}, {"Fonts", "two"}, {"Slide Titles", "2"}}), "slide",
       {"Office", "Arial"}},
      {heading_pairs({{"Worksheets", "2"}, {"Named Ranges", "1"}}), "worksheet",
       {"Office", "Arial"}},
      {heading_pairs({{"Arbeitsbl\xC3\xA4tter", "3"}}), "worksheet", {}},
      {heading_pairs({{"Theme", "x"}}), "slide", {"Office", "Arial", "Calibri", "Intro", "End"}},
      {heading_pairs({{"SLIDE TITLES", "+2"}}), "slide", {"Office", "Arial"}},
  };
  for (const auto& c : cases) {
    const auto doc = tree(app_part(c.headings, six));
    EXPECT_EQ(part_titles_for_heading(doc, doc.root(), c.word), c.titles) << c.headings;
  }
  auto p = package_with("docProps/app.xml",
                        app_part(heading_pairs({{"Theme", "1"}, {"Fonts Used", "2"},
                                                {"Slide Titles", "3"}}),
                                 six + "<vt:lpstr>ignored, past the count</vt:lpstr>"));
  EXPECT_EQ(read_presentation_app_properties(p.archive)->slide_titles,
            (std::vector<std::string>{"Intro", "End"}));
}

TEST(MorvaneOfficeProps, ApplicationProperties) {
  auto p = package_with(
      "docProps/app.xml",
      "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
      "<Application>Writer</Application><TotalTime>+12</TotalTime><Pages>3 </Pages>"
      "<Words>1e3</Words><Characters>1,200</Characters><DocSecurity>8</DocSecurity>"
      "<ScaleCrop>TRUE</ScaleCrop><SharedDoc>1</SharedDoc><Template>Normal.dotm</Template>"
      "</Properties>");
  const auto app = read_docx_app_properties(p.archive);
  ASSERT_TRUE(app);
  EXPECT_EQ(app->application, "Writer");
  EXPECT_EQ(app->template_name, "Normal.dotm");
  EXPECT_EQ(app->total_time, 12);
  EXPECT_EQ(app->pages, 3);
  EXPECT_EQ(app->words, std::nullopt);
  EXPECT_EQ(app->characters, std::nullopt);
  EXPECT_EQ(app->doc_security, 8);
  EXPECT_EQ(app->scale_crop, true);
  EXPECT_EQ(app->shared_doc, std::nullopt);
  const auto sheet = read_spreadsheet_app_properties(p.archive);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->doc_security, 8);
  EXPECT_TRUE(sheet->worksheet_titles.empty());

  auto none = package_with("word/document.xml", "<w/>");
  EXPECT_EQ(read_docx_app_properties(none.archive).value(), DocxAppProperties{});
  EXPECT_EQ(read_presentation_app_properties(none.archive).value(), PptxAppProperties{});
}

TEST(MorvaneOfficeProps, DocSecurityFlags) {
  const auto set_bits = [](std::int32_t value) {
    std::string out;
    for (const auto& [name, set] : doc_security_flags(value)) out += set ? '1' : '0';
    return out;
  };
  EXPECT_EQ(set_bits(0), "0000");
  EXPECT_EQ(set_bits(8), "0001");
  EXPECT_EQ(set_bits(5), "1010");
  EXPECT_EQ(set_bits(-1), "1111");
  EXPECT_EQ(set_bits(16), "0000");
  EXPECT_EQ(doc_security_flags(8)[3].first, "doc_security_locked_for_annotations");
}

TEST(MorvaneOfficeProps, CustomPropertyValueKinds) {
  struct Case {
    std::string_view body;
    std::string_view json;  // "" for no property
  };
  const Case cases[] = {
      {"<vt:lpwstr> x </vt:lpwstr>", "\" x \""},
      {"<vt:i4> 42 </vt:i4>", "42"},
      {"<vt:i4>+42</vt:i4>", "42"},
      {"<vt:i4>-7</vt:i4>", "-7"},
      {"<vt:i1>9223372036854775807</vt:i1>", "9223372036854775807"},
      {"<vt:i4>12abc</vt:i4>", ""},
      {"<vt:ui4>18446744073709551615</vt:ui4>", "18446744073709551615"},
      {"<vt:ui4>-1</vt:ui4>", ""},
      {"<vt:r8>2.5e3</vt:r8>", "2500.0"},
      {"<vt:r8>NaN</vt:r8>", ""},
      {"<vt:r8>inf</vt:r8>", ""},
      {"<vt:r8>1e999</vt:r8>", ""},
      {"<vt:bool>1</vt:bool>", "true"},
      {"<vt:bool>TRUE</vt:bool>", "true"},
      {"<vt:bool>0</vt:bool>", "false"},
      {"<vt:bool>yes</vt:bool>", ""},
      {"<vt:filetime>2023-05-01T10:00:00Z</vt:filetime>", "\"2023-05-01T10:00:00Z\""},
      {"<vt:vector size=\"2\" baseType=\"lpstr\"><vt:lpstr>a</vt:lpstr><vt:lpstr>b</vt:lpstr></vt:vector>",
       "[\"a\",\"b\"]"},
      {"<vt:vector><vt:variant><vt:i4>1</vt:i4></vt:variant></vt:vector>", "[]"},
      {"<vt:blob>AAAA</vt:blob><vt:lpwstr>after</vt:lpwstr>", "\"after\""},
      {"<vt:i4>bad</vt:i4><vt:i4>5</vt:i4>", "5"},
      {"<vt:i4></vt:i4>", ""},
      {"<vt:unknown>1</vt:unknown>", ""},
  };
  for (const auto& c : cases) {
    auto p = package_with(
        "docProps/custom.xml",
        "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
        "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
        "<property name=\"P\">" +
            std::string(c.body) + "</property></Properties>");
    const auto properties = read_custom_properties(p.archive);
    ASSERT_TRUE(properties);
    const auto found = properties->find("P");
    EXPECT_EQ(found == properties->end() ? "" : tamrel::json::write(found->second), c.json)
        << c.body;
  }
  auto p = package_with("docProps/custom.xml",
                        "<Properties><property name=\"Owner\"><lpwstr>a</lpwstr></property>"
                        "<property name=\"Owner\"><lpwstr>b</lpwstr></property>"
                        "<property name=\"\"><i4>1</i4></property>"
                        "<property><i4>2</i4></property></Properties>");
  const auto properties = read_custom_properties(p.archive).value();
  EXPECT_EQ(properties.size(), 2u);
  EXPECT_EQ(properties.at("Owner").as_string(), "b");
  EXPECT_TRUE(properties.contains(""));
}

constexpr std::string_view kMeta =
    "<office:document-meta xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><office:meta>";

TEST(MorvaneOfficeProps, OdfMetaAndTheSpreadsheetMap) {
  const std::string meta =
      std::string(kMeta) +
      "<meta:initial-creator>Ann</meta:initial-creator><dc:creator>Bob</dc:creator>"
      "<meta:keyword>k1</meta:keyword><meta:keyword>k2</meta:keyword>"
      "<meta:editing-cycles>7</meta:editing-cycles><meta:editing-duration>PT1H</meta:editing-duration>"
      "<meta:document-statistic meta:page-count=\"3\" meta:word-count=\" 120 \" "
      "meta:table-count=\"-1\" meta:image-count=\"12.5\" meta:paragraph-count=\"3000000000\"/>"
      "</office:meta></office:document-meta>";
  auto p = package_with("meta.xml", meta);
  const auto record = read_odf_meta(p.archive).value();
  EXPECT_EQ(record.creator, "Bob");
  EXPECT_EQ(record.initial_creator, "Ann");
  EXPECT_EQ(record.keyword, "k1");
  EXPECT_EQ(record.editing_cycles, "7");
  EXPECT_EQ(record.editing_duration, "PT1H");
  EXPECT_EQ(record.page_count, 3);
  EXPECT_EQ(record.word_count, 120);
  EXPECT_EQ(record.table_count, -1);
  EXPECT_EQ(record.image_count, std::nullopt);
  EXPECT_EQ(record.paragraph_count, std::nullopt);

  testing::TempFolder folder;
  const auto ods = folder.write("m.ods", p.bytes);
  const auto map = read_ods_metadata_map(ods).value();
  EXPECT_EQ(map, (std::unordered_map<std::string, std::string>{{"creator", "Ann"},
                                                                {"created_by", "Ann"},
                                                                {"modified_by", "Bob"},
                                                                {"keywords", "k1"},
                                                                {"revision", "7"}}));
  auto only_bob = package_with(
      "meta.xml", std::string(kMeta) + "<dc:creator>Bob</dc:creator></office:meta></office:document-meta>");
  const auto bob = read_ods_metadata_map(folder.write("b.ods", only_bob.bytes)).value();
  EXPECT_EQ(bob.at("creator"), "Bob");
  EXPECT_EQ(bob.at("created_by"), "Bob");
  EXPECT_EQ(bob.at("modified_by"), "Bob");

  EXPECT_EQ(read_ods_metadata_map(folder.path() / "missing.ods").error().kind(),
            ExtractionError::Kind::Io);
  const auto text = read_ods_metadata_map(folder.write("t.ods", "just text"));
  EXPECT_TRUE(text.error().to_string().starts_with(
      "Parsing error: Failed to open ZIP archive for metadata: "))
      << text.error().to_string();
  auto none = package_with("content.xml", "<c/>");
  EXPECT_EQ(read_odf_meta(none.archive).value(), OdfMetaProperties{});
}

}  // namespace
}  // namespace morvane
