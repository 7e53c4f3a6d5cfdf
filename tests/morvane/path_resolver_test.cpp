// Local image references of markup documents, resolved against the document's directory through
// a test extractor: what is read, what is skipped, and the bounds on what is read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fake_plugins.h"
#include "morvane/core/path_resolver/path_resolver.h"
#include "test_support.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing::FakeExtractor;

// An extractor whose document refers to the image links listed in the file, one per line.
std::shared_ptr<FakeExtractor> link_extractor(std::size_t existing_images = 0) {
  auto extractor = std::make_shared<FakeExtractor>(
      "links-extractor", std::vector<std::string>{"text/markdown"}, 50);
  extractor->body = [existing_images](std::span<const std::uint8_t> content, auto,
                                      const auto&) -> Result<InternalDocument> {
    InternalDocument document = internal_document_new("markdown");
    document.images.resize(existing_images);
    const std::string text(content.begin(), content.end());
    std::size_t start = 0;
    while (start < text.size()) {
      const auto end = std::min(text.find('\n', start), text.size());
      document.uris.push_back(ExtractedUri{text.substr(start, end - start), {}, {}, UriKind::Image});
      start = end + 1;
    }
    document.uris.push_back(ExtractedUri{"img/a.png", {}, {}, UriKind::Hyperlink});
    return document;
  };
  return extractor;
}

ExtractionConfig wanting_images() {
  ExtractionConfig config;
  config.images = ImageExtractionConfig{};
  config.images->extract_images = true;
  return config;
}

class MorvanePathResolver : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(docs_ / "img");
    folder_.write("docs/img/a.png", "PNGDATA");
    folder_.write("docs/b.png", "BDATA");
    folder_.write("docs/Photo.JPG", "JPG");
    folder_.write("docs/scan.tif", "TIF");
    folder_.write("docs/diagram.pdf", "PDF");
    folder_.write("docs/noext", "NOEXT");
    folder_.write("outside.png", "SECRET");
  }

  std::vector<std::string> resolve(const std::string& links,
                                   const ExtractionConfig& config = wanting_images(),
                                   std::size_t existing_images = 0) {
    const fs::path file = folder_.write("docs/doc.md", links);
    const auto document =
        extract_file_with_base_dir(*link_extractor(existing_images), file, "text/markdown", config);
    if (!document) {
      ADD_FAILURE() << links.substr(0, 40) << ": " << document.error().to_string();
      return {};
    }
    document_ = *document;
    std::vector<std::string> read;
    for (std::size_t i = existing_images; i < document_.images.size(); ++i) {
      const ExtractedImage& image = document_.images[i];
      read.emplace_back(image.data.begin(), image.data.end());
    }
    return read;
  }

  testing::TempFolder folder_;
  fs::path docs_ = folder_.path() / "docs";
  InternalDocument document_;
};

TEST_F(MorvanePathResolver, AReferenceInsideTheDirectoryBecomesAnImage) {
  EXPECT_EQ(resolve("img/a.png"), (std::vector<std::string>{"PNGDATA"}));
  const ExtractedImage& image = document_.images[0];
  EXPECT_EQ(image.format, "png");
  EXPECT_EQ(image.source_path, (docs_ / "img" / "a.png").string());
  EXPECT_EQ(image.image_index, 0U);
  EXPECT_FALSE(image.is_mask);
  EXPECT_FALSE(image.description);

  EXPECT_EQ(resolve("img/a.png\nb.png", wanting_images(), 2),
            (std::vector<std::string>{"PNGDATA", "BDATA"}));
  EXPECT_EQ(document_.images[2].image_index, 2U);
  EXPECT_EQ(document_.images[3].image_index, 3U);
}

TEST_F(MorvanePathResolver, ReferencesAreReadOnlyWhenImagesAreWanted) {
  EXPECT_TRUE(resolve("img/a.png", ExtractionConfig{}).empty());
  ExtractionConfig off = wanting_images();
  off.images->extract_images = false;
  EXPECT_TRUE(resolve("img/a.png", off).empty());
  ExtractionConfig captioning;
  captioning.captioning = CaptioningConfig{};
  EXPECT_EQ(resolve("img/a.png", captioning).size(), 1U);
  ExtractionConfig qr_codes;
  qr_codes.qr_codes = true;
  EXPECT_EQ(resolve("img/a.png", qr_codes).size(), 1U);
}

TEST_F(MorvanePathResolver, WhatIsResolvedAndWhatIsSkipped) {
  fs::create_symlink(folder_.path() / "outside.png", docs_ / "escape.png");
  fs::create_directories(docs_ / "folder.png");
  ASSERT_EQ(::mkfifo((docs_ / "pipe.png").c_str(), 0600), 0);
  struct Case {
    std::string link;
    std::optional<std::string> data;  // nothing: skipped
    std::string format = "";
  };
  const std::vector<Case> cases = {
      {"file:img/a.png", "PNGDATA", "png"},
      {"file://img/a.png", "PNGDATA", "png"},
      {"  img/a.png  ", "PNGDATA", "png"},
      {"img/../b.png", "BDATA", "png"},
      {"./img/./a.png", "PNGDATA", "png"},
      {"Photo.JPG", "JPG", "jpeg"},
      {"scan.tif", "TIF", "tiff"},
      {"img/../../outside.png", std::nullopt},
      {"../outside.png", std::nullopt},
      {"/etc/x.png", std::nullopt},
      {"C:\\x.png", std::nullopt},
      {"http://example.org/a.png", std::nullopt},
      {"data:image/png;base64,AAAA", std::nullopt},
      {"escape.png", std::nullopt},
      {"diagram.pdf", std::nullopt},
      {"noext", std::nullopt},
      {"folder.png", std::nullopt},
      {"pipe.png", std::nullopt},
      {"missing.png", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto read = resolve(c.link);
    if (!c.data) {
      EXPECT_TRUE(read.empty()) << c.link;
      continue;
    }
    ASSERT_EQ(read, std::vector<std::string>{*c.data}) << c.link;
    EXPECT_EQ(document_.images[0].format, c.format);
  }
  EXPECT_EQ(resolve("img/../b.png"), std::vector<std::string>{"BDATA"});
  EXPECT_EQ(document_.images[0].source_path, (docs_ / "b.png").string());
}

TEST_F(MorvanePathResolver, TheSizeLimitIsFiftyMebibytes) {
  const auto sized = [&](const std::string& name, std::uintmax_t size) {
    folder_.write("docs/" + name, "");
    fs::resize_file(docs_ / name, size);
  };
  sized("exact.png", kMaxLocalImageBytes);
  sized("over.png", kMaxLocalImageBytes + 1);
  const auto read = resolve("exact.png\nover.png");
  ASSERT_EQ(read.size(), 1U);
  EXPECT_EQ(read[0].size(), kMaxLocalImageBytes);
}

TEST_F(MorvanePathResolver, ABareFileNameResolvesNothing) {
  const fs::path saved = fs::current_path();
  fs::current_path(docs_);
  folder_.write("docs/bare.md", "b.png");
  const auto document =
      extract_file_with_base_dir(*link_extractor(), "bare.md", "text/markdown", wanting_images());
  fs::current_path(saved);
  ASSERT_TRUE(document);
  EXPECT_TRUE(document->images.empty());
}

TEST_F(MorvanePathResolver, ReadingStopsAtTheFileAndByteLimitsWithOneWarning) {
  std::string links;
  for (int i = 0; i < 100'000; ++i) links += "b.png\n";
  links.pop_back();
  ExtractionConfig config = wanting_images();
  config.security_limits = SecurityLimits{};
  config.security_limits->max_files_in_archive = 5;
  const auto read = resolve(links, config);
  EXPECT_EQ(read, std::vector<std::string>(5, "BDATA")) << "repeats are appended again";
  ASSERT_EQ(document_.processing_warnings.size(), 1U);
  EXPECT_EQ(document_.processing_warnings[0].source, "images");
  EXPECT_NE(document_.processing_warnings[0].message.find("99995 further references"),
            std::string::npos)
      << document_.processing_warnings[0].message;

  // The limit also bounds the document's own file (33 bytes here): two copies of the 20-byte
  // picture fit in 45 bytes, the 7 bytes of the next do not.
  const std::string picture(20, 'p');
  folder_.write("docs/big.png", picture);
  config.security_limits->max_files_in_archive = 10'000;
  config.security_limits->max_archive_size = 45;
  EXPECT_EQ(resolve("big.png\nbig.png\nimg/a.png\nbig.png", config),
            (std::vector<std::string>{picture, picture}));
  ASSERT_EQ(document_.processing_warnings.size(), 1U);
  EXPECT_NE(document_.processing_warnings[0].message.find("2 further references"),
            std::string::npos);

  EXPECT_EQ(resolve("b.png\nb.png", wanting_images()).size(), 2U);
  EXPECT_TRUE(document_.processing_warnings.empty());
}

}  // namespace
}  // namespace morvane
