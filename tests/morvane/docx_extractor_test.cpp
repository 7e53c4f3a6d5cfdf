// docx-extractor over packages assembled here: metadata, images with their sizes, formats and
// pages, page contents, embedded files, and the registry entry.
#include <gtest/gtest.h>

#include "morvane/extractors/docx.h"
#include "morvane/plugins/builtin_extractors.h"

#include "archive_builders.h"

namespace morvane {
namespace {

constexpr std::string_view kNs =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")";

using Entries = std::vector<std::pair<std::string, std::string>>;

std::vector<std::uint8_t> package(Entries entries) {
  const std::string zip = testing::build_zip(entries).bytes;
  return {zip.begin(), zip.end()};
}

std::string document(std::string_view body) {
  return "<w:document" + std::string(kNs) + "><w:body>" + std::string(body) + "</w:body></w:document>";
}

std::string para(std::string_view text) {
  return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
}

std::string picture(std::string_view rel) {
  return R"(<w:p><w:r><w:drawing><wp:inline><wp:extent cx="914400" cy="457200"/><wp:docPr id="1" descr="d"/>)"
         R"(<a:graphic><a:graphicData><a:blip r:embed=")" +
         std::string(rel) + R"("/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)";
}

std::string image_rels() {
  return R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rImg" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/p.jpg"/>)"
         R"(</Relationships>)";
}

TEST(MorvaneDocxExtractor, SplitKeywords) {
  struct Case {
    std::string text;
    std::vector<std::string> keywords;
  };
  for (const auto& c : std::vector<Case>{{"alpha, beta,,gamma ", {"alpha", "beta", "gamma"}},
                                         {"", {}},
                                         {" , ,", {}},
                                         {"one", {"one"}}}) {
    EXPECT_EQ(split_keywords(c.text), c.keywords) << c.text;
  }
}

TEST(MorvaneDocxExtractor, MetadataFromPropertyParts) {
  const std::string core =
      R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
      R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/">)"
      R"(<dc:title>T</dc:title><dc:subject>S</dc:subject><dc:creator>Ann</dc:creator><cp:lastModifiedBy>Bob</cp:lastModifiedBy>)"
      R"(<cp:keywords> ,x</cp:keywords><dc:language>en</dc:language></cp:coreProperties>)";
  auto result = extract_docx(package({{"word/document.xml", document(para("a"))},
                                      {"docProps/core.xml", core},
                                      {"docProps/app.xml", "<Properties><Pages>x</Properties>"}}),
                             "", ExtractionConfig{});
  ASSERT_TRUE(result.has_value()) << result.error().message();
  const Metadata& metadata = result->metadata;
  EXPECT_EQ(metadata.title, "T");
  EXPECT_EQ(metadata.subject, "S");
  EXPECT_EQ(metadata.authors, std::vector<std::string>{"Ann"});
  EXPECT_EQ(metadata.created_by, "Ann");
  EXPECT_EQ(metadata.modified_by, "Bob");
  EXPECT_EQ(metadata.keywords, std::vector<std::string>{"x"});
  EXPECT_EQ(metadata.language, "en");
  // A property part that does not parse leaves its fields absent, without a warning.
  EXPECT_FALSE(metadata.additional.contains("page_count"));
  EXPECT_TRUE(result->processing_warnings.empty());
  ASSERT_TRUE(metadata.format.has_value());
  const auto& records = std::get<DocxMetadata>(*metadata.format);
  ASSERT_TRUE(records.core_properties.has_value());
  EXPECT_EQ(records.core_properties->title, "T");
  EXPECT_FALSE(records.app_properties.has_value());

  auto empty = extract_docx(package({{"word/document.xml", document(para("a"))},
                                     {"docProps/core.xml", R"(<cp:coreProperties xmlns:cp="x"><cp:keywords>,,</cp:keywords></cp:coreProperties>)"}}),
                            "", ExtractionConfig{});
  ASSERT_TRUE(empty.has_value());
  EXPECT_FALSE(empty->metadata.keywords.has_value());
  EXPECT_FALSE(empty->metadata.authors.has_value());
}

TEST(MorvaneDocxExtractor, ImagesHaveSizesFormatsAndPages) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(16, '\0');
  const Entries entries = {
      {"word/document.xml",
       document(para("First") + picture("rImg") + "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>" +
                para("Second") + picture("rImg"))},
      {"word/_rels/document.xml.rels", image_rels()},
      {"word/media/p.jpg", png},
  };
  ExtractionConfig without_data;
  without_data.images = ImageExtractionConfig{};
  without_data.images->extract_images = false;
  auto light = extract_docx(package(entries), "", without_data);
  ASSERT_TRUE(light.has_value()) << light.error().message();
  ASSERT_EQ(light->images.size(), 2u);
  EXPECT_EQ(light->images[0].width, 96u);
  EXPECT_EQ(light->images[0].height, 48u);
  EXPECT_EQ(light->images[0].format, "jpeg");  // from the target's extension
  EXPECT_TRUE(light->images[0].data.empty());
  EXPECT_EQ(light->images[0].page_number, 1u);
  EXPECT_EQ(light->images[1].page_number, 2u);
  ASSERT_TRUE(light->pages.has_value());
  ASSERT_EQ(light->pages->size(), 2u);
  // Plain text writes a picture's description where the picture stands.
  EXPECT_EQ((*light->pages)[0].content, "First\n\nd");
  EXPECT_EQ((*light->pages)[1].content, "Second\n\nd");
  EXPECT_EQ((*light->pages)[1].image_indices, std::vector<std::uint32_t>{1});
  ASSERT_TRUE(light->metadata.pages.has_value());
  EXPECT_EQ(light->metadata.pages->total_count, 2u);
  EXPECT_EQ(light->metadata.pages->boundaries,
            (std::vector<PageBoundary>{{0, 8, 1}, {9, 18, 2}}));

  ExtractionConfig with_data;
  with_data.images = ImageExtractionConfig{};
  auto full = extract_docx(package(entries), "", with_data);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->images[0].format, "png");  // the bytes decide over the extension
  EXPECT_EQ(full->images[0].data.size(), png.size());
}

TEST(MorvaneDocxExtractor, RegisteredForTheWordTypes) {
  const auto specs = builtin_extractor_specs();
  const auto found = std::find_if(specs.begin(), specs.end(),
                                  [](const auto& spec) { return spec.name == "docx-extractor"; });
  ASSERT_NE(found, specs.end());
  EXPECT_EQ(found->priority, 50);
  EXPECT_EQ(found->mime_types.size(), 5u);
  EXPECT_NE(found->body, nullptr);
}

}  // namespace
}  // namespace morvane
