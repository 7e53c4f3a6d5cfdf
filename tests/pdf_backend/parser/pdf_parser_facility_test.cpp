// The parser facility over MuPDF: segments exactly as the ruled-table rebuild asks, word-level
// fragments in unrotated user space, the page-edge rule, opening failures, the allocation cap,
// cancellation, and agreement with pdftotext on real PDFs.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/character_classes.h"
#include "base/utf8.h"
#include "pdf_backend/parser/pdf_parser.h"
#include "pdf_backend/ruled_tables/ruled_table_replacement.h"
#include "task_cancellation/cancellation_scope.h"
#include "tests/pdf_backend/fixtures/pdf_fixtures.h"
#include "tests/support/temporary_directory.h"

extern char** environ;

namespace tamrel::pdf {
namespace {

using testing::FixturePage;

constexpr const char* kDocBookArchive = "/usr/share/doc/docbook-xsl-doc-pdf/doc/reference.pdf.gz";

// Every generated fixture, written once for the suite.
class PdfParserFacility : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    directory_ = new tamrel::testing::TemporaryDirectory();
    failure_ = new std::string(testing::write_fixtures(directory_->path(), testing::kSamplePdf));
  }
  static void TearDownTestSuite() {
    delete directory_;
    delete failure_;
  }
  void SetUp() override { ASSERT_EQ(*failure_, ""); }

  static std::filesystem::path fixture(const std::string& name) { return directory_->path() / name; }

  std::filesystem::path write_pdf(const std::vector<FixturePage>& pages) {
    const auto path = own_.path() / ("page-" + std::to_string(++written_) + ".pdf");
    testing::write_file(path, testing::build_pdf(pages));
    return path;
  }

  static PdfDocument open(const std::filesystem::path& path, PdfOpenLimits limits = {}) {
    auto document = PdfParser(limits).open(path);
    EXPECT_TRUE(document.has_value()) << (document ? "" : document.error().text);
    return std::move(*document);
  }

  static inline tamrel::testing::TemporaryDirectory* directory_ = nullptr;
  static inline std::string* failure_ = nullptr;
  tamrel::testing::TemporaryDirectory own_;
  int written_ = 0;
};

PageLineSegment h(double x1, double y, double x2) { return {x1, y, x2, y, 0, SegmentOrientation::horizontal}; }
PageLineSegment v(double x, double y1, double y2) { return {x, y1, x, y2, 0, SegmentOrientation::vertical}; }

TEST_F(PdfParserFacility, ReportsSegmentsOfRectanglesAndStrokedPathsOnly) {
  PdfDocument document = open(fixture("segments.pdf"));
  ASSERT_EQ(document.page_count(), 1u);
  auto page = document.page_segments(0);
  ASSERT_TRUE(page.has_value()) << page.error().text;
  std::vector<PageLineSegment> segments = page->segments;
  for (PageLineSegment& s : segments) s.line_width = 0;
  const std::vector<PageLineSegment> expected = {
      h(10, 10, 60),   v(60, 10, 30),    h(60, 30, 10),    v(10, 30, 10),    // 10 10 50 20 re f
      h(100, 10, 140), v(140, 10, 15),   h(140, 15, 100),  v(100, 15, 10),   // 100 10 40 5 re n
      h(150, 10, 180), v(180, 10, 40),   h(180, 40, 150),  v(150, 40, 10),   // 150 10 30 30 re W n
      h(20, 100, 80),                                                        // scaled by 2 cm
      h(10, 150, 60),  v(60, 150, 190),                                      // closed path, diagonal left out
      {100, 100, 100.05000305175781, 160, 0, SegmentOrientation::vertical},  // near-vertical
  };
  EXPECT_EQ(segments, expected);
  EXPECT_EQ(page->horizontal, 8u);
  EXPECT_EQ(page->vertical, 8u);
  EXPECT_FALSE(page->over_limit);

  auto limited = document.page_segments(0, 5);
  ASSERT_TRUE(limited.has_value());
  EXPECT_EQ(limited->segments.size(), 5u);
  EXPECT_TRUE(limited->over_limit);
}

TEST_F(PdfParserFacility, FragmentsAreWordsInUnrotatedUserSpace) {
  struct Case {
    const char* name;
    FixturePage page;
    double x;
    double baseline;
  };
  FixturePage plain;
  plain.content = testing::show_text(72, 700, 12, "Visible words stay");
  FixturePage rotated = plain;
  rotated.rotate = 90;
  FixturePage shifted;
  shifted.origin_x = 100;
  shifted.origin_y = 100;
  shifted.content = testing::show_text(172, 800, 12, "Visible words stay");
  const std::vector<Case> cases = {{"plain", plain, 72, 700}, {"rotated 90", rotated, 72, 700},
                                   {"MediaBox at (100, 100)", shifted, 172, 800}};
  for (const Case& c : cases) {
    PdfDocument document = open(write_pdf({c.page}));
    auto text = document.page_text(0);
    ASSERT_TRUE(text.has_value()) << c.name << ": " << text.error().text;
    ASSERT_EQ(text->fragments.size(), 3u) << c.name;
    const TextFragment& first = text->fragments[0];
    EXPECT_EQ(first.text, "Visible") << c.name;
    EXPECT_NEAR(first.x, c.x, 1.0) << c.name;
    EXPECT_LT(first.y, c.baseline) << c.name;
    EXPECT_GT(first.y + first.height, c.baseline + 6) << c.name;
    EXPECT_NEAR(first.font_size, 12, 0.01) << c.name;
    EXPECT_TRUE(first.font_name.has_value()) << c.name;
    EXPECT_EQ(text->fragments[1].text, "words") << c.name;
    EXPECT_GT(text->fragments[1].x, first.x + first.width) << c.name;
    EXPECT_NEAR(text->fragments[1].y, first.y, 0.5) << c.name;
    EXPECT_EQ(text->text, "Visible words stay\n") << c.name;
  }
}

TEST_F(PdfParserFacility, RuledTablesRebuildFromTheParsersGeometry) {
  PdfDocument grid = open(fixture("ruled_grid.pdf"));
  const PageTablesOutcome outcome = find_page_ruled_tables(page_geometry_of(grid), 0);
  ASSERT_FALSE(outcome.skipped_limit.has_value());
  ASSERT_EQ(outcome.tables.size(), 1u);
  EXPECT_EQ(outcome.tables[0].rows, (std::vector<std::vector<std::string>>{
                                        {"Fruit", "Count", "Price"}, {"Apples", "12", "0.50"}, {"Pears", "7", "0.80"},
                                        {"Plums", "30", "0.25"}}));
  EXPECT_EQ(outcome.tables[0].box, (PdfBox{50, 600, 350, 80}));

  PdfDocument lattice = open(fixture("hostile/lattice_5000.pdf"));
  const PageTablesOutcome skipped = find_page_ruled_tables(page_geometry_of(lattice), 0);
  EXPECT_EQ(skipped.skipped_limit, kRulingsLimitName);
  EXPECT_TRUE(skipped.tables.empty());
}

TEST_F(PdfParserFacility, TextPastThePageEdgeIsLeftOut) {
  PdfDocument document = open(fixture("hostile/past_the_edge.pdf"));
  auto text = document.page_text(0);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->text, "Visible words stay\n");
  ASSERT_EQ(text->fragments.size(), 3u);
}

TEST_F(PdfParserFacility, OpeningFailuresHaveTheirTexts) {
  struct Case {
    const char* name;
    std::filesystem::path path;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a user password", fixture("hostile/encrypted.pdf"), std::string(kPdfNeedsPasswordText)},
      {"truncated, repaired to nothing", fixture("hostile/truncated.pdf"), std::string(kPdfDamagedText)},
  };
  for (const Case& c : cases) {
    auto document = PdfParser().open(c.path);
    ASSERT_FALSE(document.has_value()) << c.name;
    EXPECT_EQ(document.error().text, c.expected) << c.name;
  }
  auto missing = PdfParser().open(own_.path() / "missing.pdf");
  ASSERT_FALSE(missing.has_value());
  EXPECT_FALSE(missing.error().text.empty());

  // A sound PDF without pages opens with page count 0.
  auto empty = PdfParser().open(write_pdf({}));
  ASSERT_TRUE(empty.has_value()) << empty.error().text;
  EXPECT_EQ(empty->page_count(), 0u);
  EXPECT_FALSE(empty->page_text(0).has_value());
}

TEST_F(PdfParserFacility, HostilePagesFailAloneOrReadWithinBounds) {
  for (const char* name : {"flate_bomb.pdf", "rectangles_200000.pdf", "page_tree_loop.pdf",
                           "inline_image_without_end.pdf", "lattice_5000.pdf", "xref_removed.pdf"}) {
    auto document = PdfParser().open(fixture(std::string("hostile/") + name));
    if (!document) continue;
    for (std::uint32_t page = 0; page < document->page_count(); ++page) {
      (void)document->page_text(page);
      (void)document->page_segments(page);
    }
  }
  PdfDocument rectangles = open(fixture("hostile/rectangles_200000.pdf"));
  auto segments = rectangles.page_segments(0);
  ASSERT_TRUE(segments.has_value());
  EXPECT_TRUE(segments->over_limit);
  EXPECT_EQ(segments->segments.size(), 200'000u);
}

TEST_F(PdfParserFacility, APageOverTheAllocationCapFailsAlone) {
  FixturePage small;
  small.content = testing::show_text(72, 700, 12, "Small page");
  FixturePage large;
  for (int line = 0; line < 700; ++line) {
    large.content += testing::show_text(10, 780 - line, 1, std::string(150, 'w') + " " + std::string(150, 'x'));
  }
  const auto path = write_pdf({small, large, small});
  PdfDocument document = open(path, PdfOpenLimits{6u << 20});
  EXPECT_TRUE(document.page_text(0).has_value());
  auto failed = document.page_text(1);
  ASSERT_FALSE(failed.has_value());
  EXPECT_NE(failed.error().text.find("alloc"), std::string::npos) << failed.error().text;
  auto after = document.page_text(2);
  ASSERT_TRUE(after.has_value()) << after.error().text;
  EXPECT_EQ(after->text, "Small page\n");
  // The same page reads under the default cap.
  PdfDocument roomy = open(path);
  EXPECT_TRUE(roomy.page_text(1).has_value());
}

TEST_F(PdfParserFacility, ACancelledScopeAbortsAPageInProgressAndLaterOnes) {
  PdfDocument document = open(fixture("hostile/flate_bomb.pdf"));
  const CancellationScope scope;
  document.bind_cancellation(scope);
  std::jthread canceller([scope] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    scope.cancel();
  });
  const auto started = std::chrono::steady_clock::now();
  auto text = document.page_text(0);
  const auto elapsed = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(text.has_value());
  EXPECT_EQ(text.error().text, kPdfCancelledText);
  EXPECT_LT(elapsed, std::chrono::seconds(5));
  auto segments = document.page_segments(0);
  ASSERT_FALSE(segments.has_value());
  EXPECT_EQ(segments.error().text, kPdfCancelledText);
}

// Words as the comparison with pdftotext counts them: lower-cased runs of letters and digits,
// a hyphen at a line end joining the two pieces.
std::map<std::string, int> words_of(std::string_view text) {
  std::string joined;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '-') {
      std::size_t next = i + 1;
      while (next < text.size() && text[next] == ' ') ++next;
      if (next < text.size() && text[next] == '\n') {
        i = next;
        continue;
      }
    }
    joined += text[i];
  }
  std::map<std::string, int> words;
  std::size_t offset = 0;
  std::size_t start = 0;
  bool in_word = false;
  auto finish = [&](std::size_t end) {
    if (in_word) ++words[unicode::lower_case(std::string_view(joined).substr(start, end - start))];
    in_word = false;
  };
  while (offset < joined.size()) {
    const std::size_t begin = offset;
    const auto scalar = utf8::decode_next(joined, offset);
    const bool word = scalar && unicode::is_alphanumeric(*scalar);
    if (word && !in_word) {
      start = begin;
      in_word = true;
    } else if (!word) {
      finish(begin);
    }
  }
  finish(joined.size());
  return words;
}

double shared_share(const std::map<std::string, int>& a, const std::map<std::string, int>& b) {
  int total_a = 0;
  int total_b = 0;
  int shared = 0;
  for (const auto& [word, count] : a) {
    total_a += count;
    if (auto it = b.find(word); it != b.end()) shared += std::min(count, it->second);
  }
  for (const auto& [word, count] : b) total_b += count;
  const int larger = std::max(total_a, total_b);
  return larger == 0 ? 1.0 : static_cast<double>(shared) / larger;
}

// pdftotext's text of every page (pages are separated by form feeds).
std::vector<std::string> pdftotext_pages(const std::filesystem::path& pdf, const std::filesystem::path& out) {
  std::vector<std::string> arguments = {"pdftotext", "-enc", "UTF-8", pdf.string(), out.string()};
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "pdftotext", nullptr, nullptr, argv.data(), environ) != 0) return {};
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(out, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> pages;
  std::size_t start = 0;
  for (std::size_t feed = all.find('\f'); feed != std::string::npos; feed = all.find('\f', start)) {
    pages.push_back(all.substr(start, feed - start));
    start = feed + 1;
  }
  return pages;
}

std::filesystem::path gunzip(const std::filesystem::path& archive, const std::filesystem::path& out) {
  gzFile in = gzopen(archive.c_str(), "rb");
  if (in == nullptr) return {};
  std::ofstream file(out, std::ios::binary);
  char buffer[65536];
  int read = 0;
  while ((read = gzread(in, buffer, sizeof buffer)) > 0) file.write(buffer, read);
  gzclose(in);
  return out;
}

TEST_F(PdfParserFacility, RealPdfPagesShareTheirWordsWithPdftotext) {
  const std::vector<std::pair<std::filesystem::path, std::uint32_t>> corpus = {
      {testing::kSamplePdf, 36}, {gunzip(kDocBookArchive, own_.path() / "reference.pdf"), 95}};
  for (const auto& [path, pages] : corpus) {
    PdfDocument document = open(path);
    ASSERT_EQ(document.page_count(), pages) << path;
    const auto oracle = pdftotext_pages(path, own_.path() / "oracle.txt");
    ASSERT_EQ(oracle.size(), pages) << path;
    double worst = 1.0;
    for (std::uint32_t page = 0; page < pages; ++page) {
      auto text = document.page_text(page);
      ASSERT_TRUE(text.has_value()) << path << " page " << page + 1 << ": " << text.error().text;
      const double share = shared_share(words_of(text->text), words_of(oracle[page]));
      worst = std::min(worst, share);
      EXPECT_GE(share, 0.95) << path << " page " << page + 1;
    }
    RecordProperty(path.filename().string() + "_worst_page_share", std::to_string(worst));
  }
}

}  // namespace
}  // namespace tamrel::pdf
