#include "pdf_render_backend/pdf_page_operations.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <thread>

#include <fmt/format.h>

#include "base/hash.h"
#include "renderer_test_support.h"
#include "task_cancellation/task_registries.h"
#include "tests/pdf_backend/fixtures/pdf_fixtures.h"
#include "tests/support/temporary_directory.h"

namespace tamrel {
namespace {

namespace fs = std::filesystem;
using testing::renderer_fixtures;
using testing::test_render_runtime;

constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";

class RecordingProgress final : public DocumentProgressSink {
 public:
  std::vector<std::tuple<std::uint32_t, std::uint64_t, std::uint64_t>> events;
  std::function<void(std::uint64_t)> on_report;
  Result<void> report(std::uint32_t kind, std::uint64_t done, std::uint64_t total) override {
    events.emplace_back(kind, done, total);
    if (on_report) on_report(done);
    return {};
  }
};

double mean_absolute_difference(const testing::DecodedImage& a, const testing::DecodedImage& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
  return sum / static_cast<double>(a.rgb.size());
}

TEST(RendererPageOperations, LetterPagesRenderAt120DpiCloseToTheReferenceRenderer) {
  testing::TemporaryDirectory out;
  auto document = open_pdf_with_renderer(test_render_runtime(), renderer_fixtures() / "letter3.pdf");
  ASSERT_TRUE(document.has_value()) << document.error().message;
  ASSERT_EQ(document->page_count(), 3u);
  for (std::uint32_t index = 0; index < 3; ++index) {
    auto png = render_pdf_page_png(*document, index, 120);
    ASSERT_TRUE(png.has_value()) << png.error().message;
    const auto ours = testing::decode_png(*png);
    ASSERT_EQ(ours.width, 1020u);
    ASSERT_EQ(ours.height, 1320u);
    const fs::path prefix = out.path() / ("ref" + std::to_string(index + 1));
    const std::string command = "pdftoppm -r 120 -png -singlefile -f " + std::to_string(index + 1) + " -l " +
                                std::to_string(index + 1) + " " + (renderer_fixtures() / "letter3.pdf").string() +
                                " " + prefix.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto reference = testing::decode_png(testing::read_file(prefix.string() + ".png"));
    ASSERT_EQ(reference.width, ours.width);
    ASSERT_EQ(reference.height, ours.height);
    EXPECT_LT(mean_absolute_difference(ours, reference), 2.0) << "page " << index + 1;
  }
}

TEST(RendererPageOperations, PageSizesFollowRotationAndHugePagesAreRefusedBeforeDrawing) {
  {
    // A loaded document holds the render lock until it is dropped.
    auto rotated = open_pdf_with_renderer(test_render_runtime(), renderer_fixtures() / "rotated.pdf");
    ASSERT_TRUE(rotated.has_value());
    auto png = render_pdf_page_png(*rotated, 0, 120);
    ASSERT_TRUE(png.has_value());
    const auto image = testing::decode_png(*png);
    EXPECT_EQ(image.width, 1320u);
    EXPECT_EQ(image.height, 1020u);
  }

  auto huge = open_pdf_with_renderer(test_render_runtime(), renderer_fixtures() / "huge_page.pdf");
  ASSERT_TRUE(huge.has_value());
  const auto started = std::chrono::steady_clock::now();
  auto refused = render_pdf_page_png(*huge, 0, 120);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, PdfRenderErrorKind::too_large);
  EXPECT_EQ(refused.error().page, 1u);
  EXPECT_NE(refused.error().message.find("image limit"), std::string::npos);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  // A small resolution keeps the same page inside the bound.
  EXPECT_TRUE(render_pdf_page_png(*huge, 0, 1).has_value());
}

TEST(RendererPageOperations, SourcePagesAreStoredHashedAndReported) {
  testing::TemporaryDirectory library;
  RecordingProgress progress;
  auto pages = render_pdf_source_pages(library.path(), test_render_runtime(), kKey,
                                       renderer_fixtures() / "letter3.pdf", 3, progress);
  ASSERT_TRUE(pages.has_value()) << pages.error().message;
  ASSERT_EQ(pages->size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const RenderedSourcePage& page = (*pages)[i];
    EXPECT_EQ(page.page_number, i + 1);
    EXPECT_EQ(page.relative_path, fmt::format("documents/{}/pages/page-00000{}.png", kKey, i + 1));
    EXPECT_EQ(page.sha256, sha256_file_hex(library.path() / page.relative_path).value());
    EXPECT_EQ(page.byte_length, fs::file_size(library.path() / page.relative_path));
  }
  using Event = std::tuple<std::uint32_t, std::uint64_t, std::uint64_t>;
  EXPECT_EQ(progress.events, (std::vector<Event>{{2, 0, 3}, {2, 1, 3}, {2, 2, 3}, {2, 3, 3}}));
}

TEST(RendererPageOperations, SourcePageFailuresKeepWhatWasWritten) {
  const auto pages_dir = [](const fs::path& root) { return root / "documents" / std::string(kKey) / "pages"; };
  {
    // Cancelled after page 1: page 1 stays, nothing else is written.
    testing::TemporaryDirectory library;
    auto registration = document_task_registry().register_scope(std::string(kKey), new_cancellation_scope());
    ASSERT_TRUE(registration.has_value());
    RecordingProgress progress;
    progress.on_report = [](std::uint64_t done) {
      if (done == 1) (void)document_task_registry().cancel(kKey);
    };
    auto pages = render_pdf_source_pages(library.path(), test_render_runtime(), kKey,
                                         renderer_fixtures() / "letter3.pdf", 3, progress);
    ASSERT_FALSE(pages.has_value());
    EXPECT_EQ(pages.error(), CommandError("ai_request_canceled", "The document generation request was canceled."));
    EXPECT_TRUE(fs::exists(pages_dir(library.path()) / "page-000001.png"));
    EXPECT_FALSE(fs::exists(pages_dir(library.path()) / "page-000002.png"));
  }
  {
    testing::TemporaryDirectory library;
    RecordingProgress progress;
    auto pages = render_pdf_source_pages(library.path(), test_render_runtime(), kKey,
                                         renderer_fixtures() / "letter3.pdf", 4, progress);
    ASSERT_FALSE(pages.has_value());
    EXPECT_EQ(pages.error().code, "document_backend_unit_count_mismatch");
    EXPECT_EQ(pages.error().message, "The extraction and rendering adapters reported different source-unit counts.");
    EXPECT_TRUE(fs::exists(pages_dir(library.path()) / "page-000003.png"));
  }
  for (const std::string_view key : {"../escape", "0123456789abcdef0123456789abcde/", ""}) {
    testing::TemporaryDirectory library;
    RecordingProgress progress;
    auto pages = render_pdf_source_pages(library.path(), test_render_runtime(), key,
                                         renderer_fixtures() / "letter3.pdf", 3, progress);
    ASSERT_FALSE(pages.has_value()) << key;
    EXPECT_EQ(pages.error().code, "invalid_identifier");
    EXPECT_TRUE(fs::is_empty(library.path())) << key;
    EXPECT_TRUE(progress.events.empty());
  }
  {
    testing::TemporaryDirectory library;
    RecordingProgress progress;
    auto pages = render_pdf_source_pages(library.path(), test_render_runtime(), kKey,
                                         renderer_fixtures() / "huge_page.pdf", 1, progress);
    ASSERT_FALSE(pages.has_value());
    EXPECT_EQ(pages.error(), CommandError("document_render_too_large",
                                          "The rendered image for source page 1 exceeds tamrel's image limit."));
  }
}

TEST(RendererPageOperations, AMismatchedRuntimeFailsBeforeTakingTheLock) {
  const PdfRenderRuntime other{std::make_shared<PdfRenderBinding>("another-renderer/1", &testing::test_renderer_api())};
  std::promise<void> locked;
  std::promise<void> release;
  std::thread holder([&] {
    std::lock_guard guard(other.binding->render_lock());
    locked.set_value();
    release.get_future().wait();
  });
  locked.get_future().wait();
  const fs::path pdf = renderer_fixtures() / "letter3.pdf";
  const auto expect_mismatch = [](const auto& result) {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, PdfRenderErrorKind::renderer_unavailable);
    EXPECT_EQ(result.error().message, kRendererMismatchMessage);
  };
  expect_mismatch(open_pdf_with_renderer(other, pdf));
  expect_mismatch(pdfium_page_text(other, pdf, {1}));
  expect_mismatch(read_pdf_page_characters(other, pdf, 1));
  expect_mismatch(scan_pdf_notation_glyphs(other, pdf));
  expect_mismatch(render_pdf_page_tile(other, pdf, 1, PageTileRequest{100, 100, 0, 0, 10, 10}));
  RecordingProgress progress;
  testing::TemporaryDirectory library;
  auto pages = render_pdf_source_pages(library.path(), other, kKey, pdf, 3, progress);
  ASSERT_FALSE(pages.has_value());
  EXPECT_EQ(pages.error().code, "pdf_renderer_unavailable");
  release.set_value();
  holder.join();
  expect_mismatch(open_pdf_with_renderer(PdfRenderRuntime{}, pdf));
}

TEST(RendererPageOperations, PageNumbersAreSortedDeduplicatedAndChecked) {
  const fs::path pdf = renderer_fixtures() / "letter3.pdf";
  auto texts = pdfium_page_text(test_render_runtime(), pdf, {3, 1, 3});
  ASSERT_TRUE(texts.has_value());
  ASSERT_EQ(texts->size(), 2u);
  EXPECT_EQ((*texts)[0].first, 1u);
  EXPECT_EQ((*texts)[1].first, 3u);
  EXPECT_NE((*texts)[1].second.find("Page 3 of the letter fixture"), std::string::npos) << (*texts)[1].second;
  for (const std::uint64_t page : {std::uint64_t{0}, std::uint64_t{4}, std::uint64_t{1} << 40}) {
    auto refused = pdfium_page_text(test_render_runtime(), pdf, {1, page});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, kPageOutsideRangeMessage);
    EXPECT_EQ(refused.error().page, page);
    auto characters = read_pdf_page_characters(test_render_runtime(), pdf, page);
    ASSERT_FALSE(characters.has_value());
    EXPECT_EQ(characters.error().message, kPageOutsideRangeMessage);
  }
}

TEST(RendererPageOperations, TilesOutsideTheBoundsAreRefusedBeforeTheFileIsRead) {
  const fs::path missing = renderer_fixtures() / "no-such-file.pdf";
  const std::vector<PageTileRequest> refused = {
      {1000, 1000, 0, 0, 0, 10},      {1000, 1000, 0, 0, 1025, 10}, {16385, 1000, 0, 0, 10, 10},
      {1000, 1000, 991, 0, 10, 10},   {1000, 1000, 0, 991, 10, 10}, {1000, 0, 0, 0, 10, 10},
      {1000, 1000, 0xFFFFFFFF, 0, 10, 10},
  };
  for (const PageTileRequest& tile : refused) {
    auto result = render_pdf_page_tile(test_render_runtime(), missing, 1, tile);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, kTileOutsideMessage) << tile.page_width << " " << tile.x << " " << tile.width;
  }
  auto tile = render_pdf_page_tile(test_render_runtime(), renderer_fixtures() / "letter3.pdf", 2,
                                   PageTileRequest{1020, 1320, 990, 0, 30, 1024});
  ASSERT_TRUE(tile.has_value()) << tile.error().message;
  const auto image = testing::decode_png(*tile);
  EXPECT_EQ(image.width, 30u);
  EXPECT_EQ(image.height, 1024u);
  auto opened = render_pdf_page_tile(test_render_runtime(), missing, 1, PageTileRequest{100, 100, 0, 0, 10, 10});
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error().kind, PdfRenderErrorKind::open_failed);
}

TEST(RendererPageOperations, CharactersCarrySixteenthPointBoxesAndNotationIsScanned) {
  auto page = read_pdf_page_characters(test_render_runtime(), renderer_fixtures() / "letter3.pdf", 1);
  ASSERT_TRUE(page.has_value()) << page.error().message;
  EXPECT_EQ(page->width, 612);
  EXPECT_EQ(page->height, 792);
  std::size_t boxed = 0;
  std::size_t generated = 0;
  for (const PdfPageCharacter& c : page->characters) {
    if (!c.has_box) {
      ++generated;
      EXPECT_TRUE(c.code_point == ' ' || c.code_point == '\r' || c.code_point == '\n') << c.code_point;
      continue;
    }
    ++boxed;
    for (const double v : {c.x, c.y, c.width, c.height}) EXPECT_EQ(v * 16, std::round(v * 16));
    EXPECT_GT(c.width, 0);
  }
  EXPECT_GT(boxed, 50u);
  EXPECT_GT(generated, 5u);
  // The first character, "P" of the 18-point heading at (72, 720), sits near the top-left.
  ASSERT_TRUE(page->characters.front().has_box);
  EXPECT_EQ(page->characters.front().code_point, U'P');
  EXPECT_NEAR(page->characters.front().x, 72, 1);
  // Its baseline is 72 points below the top, so its box top lies within one font size above.
  EXPECT_GT(page->characters.front().y, 792 - 720 - 18);
  EXPECT_LT(page->characters.front().y, 792 - 720);

  auto maps = scan_pdf_notation_glyphs(test_render_runtime(), renderer_fixtures() / "notation.pdf");
  ASSERT_TRUE(maps.has_value()) << maps.error().message;
  ASSERT_EQ(maps->size(), 1u);
  const PageNotationMap& map = maps->at(1);
  EXPECT_EQ(map.at("x2"), "x\u00b2");
  EXPECT_EQ(map.at("H2O"), "H\u2082O");
  auto plain = scan_pdf_notation_glyphs(test_render_runtime(), renderer_fixtures() / "letter3.pdf");
  ASSERT_TRUE(plain.has_value());
  EXPECT_TRUE(plain->empty());
}

TEST(RendererPageOperations, APageWithMoreThanTheCharacterCapStillAnswers) {
  testing::TemporaryDirectory folder;
  pdf::testing::FixturePage dense;
  const std::string line(100, 'w');
  for (int row = 0; row < 610; ++row) dense.content += pdf::testing::show_text(10, 780 - row * 1.25, 1, line);
  pdf::testing::write_file(folder.path() / "dense.pdf", pdf::testing::build_pdf({dense}));
  auto page = read_pdf_page_characters(test_render_runtime(), folder.path() / "dense.pdf", 1);
  ASSERT_TRUE(page.has_value()) << page.error().message;
  EXPECT_EQ(page->characters.size(), kMaxPageCharacters);
  EXPECT_TRUE(scan_pdf_notation_glyphs(test_render_runtime(), folder.path() / "dense.pdf").has_value());
}

TEST(RendererPageOperations, BadFilesFailAsOpenFailures) {
  testing::TemporaryDirectory folder;
  const fs::path garbage = folder.path() / "garbage.pdf";
  const fs::path text = folder.path() / "notes.txt";
  pdf::testing::write_file(garbage, "%PDF-\x01\x02 not really a document at all");
  pdf::testing::write_file(text, "plain text");
  const fs::path hostile = renderer_fixtures() / "hostile";
  for (const fs::path& file : {garbage, text, hostile / "truncated.pdf", hostile / "encrypted.pdf",
                               folder.path() / "missing.pdf"}) {
    auto texts = pdfium_page_text(test_render_runtime(), file, {1});
    ASSERT_FALSE(texts.has_value()) << file;
    EXPECT_EQ(texts.error().kind, PdfRenderErrorKind::open_failed) << file;
    EXPECT_EQ(pdf_render_failure_error(texts.error(), test_render_runtime()).code, "pdf_render_open_failed");
  }
  auto encrypted = open_pdf_with_renderer(test_render_runtime(), hostile / "encrypted.pdf");
  ASSERT_FALSE(encrypted.has_value());
  EXPECT_EQ(encrypted.error().message, "The PDF is protected by a password.");
  EXPECT_EQ(document_render_missing_error(7),
            CommandError("document_render_missing", "The PDF renderer did not return source page 7."));
}

}  // namespace
}  // namespace tamrel
