#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_builders.h"
#include "morvane/extraction/ooxml_embedded/embedded_objects.h"
#include "morvane/types/extracted_document.h"

namespace morvane {
namespace {

using testing::build_compound_streams;
using testing::build_zip;
using Entries = std::vector<std::pair<std::string, std::string>>;

// "path|mime|content" per entry, then "source|message" per warning.
std::vector<std::string> run(const Entries& entries, const ExtractionConfig& config,
                             std::string_view prefix = "word/embeddings/") {
  const std::string bytes = build_zip(entries).bytes;
  const auto objects = extract_embedded_objects(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                    bytes.size()),
      prefix, "docx", config);
  std::vector<std::string> out;
  for (const auto& entry : objects.entries) {
    out.push_back(entry.path + "|" + entry.mime_type + "|" + (entry.result ? entry.result->content : "-"));
  }
  for (const auto& warning : objects.warnings) {
    EXPECT_EQ(warning.source, "docx_embedded_objects");
    out.push_back(warning.message);
  }
  return out;
}

TEST(MorvaneEmbedded, FilesUnderThePrefixBecomeNestedDocuments) {
  const std::string text_package = build_compound_streams({{"Package", "inner text"}});
  const std::string docx =
      build_zip({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", "<w:document>"}}).bytes;
  const Entries entries = {
      {"word/document.xml", "<w:document/>"},
      {"word/embeddings/", ""},
      {"word/embeddings/sub/", ""},
      {"word/embeddings/a.txt", "hello"},
      {"word/embeddings/oleObject1.bin", text_package},
      {"word/embeddings/oleObject2.bin", build_compound_streams({{"Equation Native", "x"}})},
      {"word/embeddings/x.bin", std::string("\xFF\xFE\x00\x81", 4)},
      {"word/embeddings/inner.docx", docx},
      {"word/embeddings/sub/b.txt", "below"},
  };
  ExtractionConfig config;
  const auto out = run(entries, config);
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0], "a.txt|text/plain|hello");
  EXPECT_EQ(out[1], "oleObject1.bin|text/plain|inner text");
  EXPECT_EQ(out[2], "sub/b.txt|text/plain|below");
  EXPECT_EQ(out[3], "Skipped OLE compound file 'oleObject2.bin': format identification not supported");
  EXPECT_EQ(out[4], "Skipped embedded file 'x.bin': MIME type could not be determined");
  // A nested extraction that fails leaves a warning; the files after it are still tried.
  EXPECT_TRUE(out[5].starts_with("Failed to extract embedded 'inner.docx': ")) << out[5];

  EXPECT_TRUE(run({{"word/document.xml", "<w/>"}}, config).empty());
  EXPECT_TRUE(run({{"word/embeddings/", ""}}, config).empty());
  EXPECT_TRUE(run({}, config, "not a zip").empty());
}

TEST(MorvaneEmbedded, LimitsAndCaps) {
  Entries five;
  for (int i = 1; i <= 5; ++i) five.emplace_back("word/embeddings/f" + std::to_string(i) + ".txt", "t");
  ExtractionConfig two_files;
  two_files.security_limits = SecurityLimits{.max_files_in_archive = 2};
  EXPECT_EQ(run(five, two_files),
            (std::vector<std::string>{
                "f1.txt|text/plain|t", "f2.txt|text/plain|t",
                "Skipped 3 embedded object(s) under 'word/embeddings/': max_files_in_archive (2) reached"}));

  ExtractionConfig no_depth;
  no_depth.max_archive_depth = 0;
  EXPECT_EQ(run(five, no_depth),
            (std::vector<std::string>{
                "Skipped 5 embedded object(s) under 'word/embeddings/': max_archive_depth reached"}));

  ExtractionConfig capped;
  capped.max_embedded_file_bytes = 1000;
  EXPECT_EQ(run({{"word/embeddings/big.txt", std::string(5000, 'a')},
                 {"word/embeddings/exact.txt", std::string(1000, 'b')}},
                capped),
            (std::vector<std::string>{
                "exact.txt|text/plain|" + std::string(1000, 'b'),
                "Skipped embedded file 'big.txt': size 1001 bytes exceeds cap 1000 bytes"}));
  // Without max_embedded_file_bytes the archive-size limit is the cap.
  ExtractionConfig archive_cap;
  archive_cap.security_limits = SecurityLimits{.max_archive_size = 3};
  EXPECT_EQ(run({{"word/embeddings/four.txt", "abcd"}}, archive_cap),
            (std::vector<std::string>{"Skipped embedded file 'four.txt': size 4 bytes exceeds cap 3 bytes"}));
}

TEST(MorvaneEmbedded, DataThatOutgrowTheDeclaredSizeAreAReadFailure) {
  std::string bytes = build_zip({{"word/embeddings/a.txt", "hello world"}}).bytes;
  const std::size_t central = bytes.find(std::string("PK\x01\x02", 4));
  testing::set_u32(bytes, central + 24, 5);  // declared uncompressed size
  const auto objects = extract_embedded_objects(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
      "word/embeddings/", "pptx", ExtractionConfig{});
  EXPECT_TRUE(objects.entries.empty());
  ASSERT_EQ(objects.warnings.size(), 1u);
  EXPECT_EQ(objects.warnings[0].source, "pptx_embedded_objects");
  EXPECT_EQ(objects.warnings[0].message, "Failed to read embedded file 'a.txt'");
}

}  // namespace
}  // namespace morvane
