// The page-text workers: every page claimed once across workers, an open failure reported only
// in the log, and a worker that stops when nobody receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_log_capture.h"
#include "pdf_backend/extraction/page_text_workers.h"
#include "tests/pdf_backend/fixtures/pdf_fixtures.h"
#include "tests/support/temporary_directory.h"

namespace tamrel::pdf {
namespace {

class PageTextWorkers : public ::testing::Test {
 protected:
  std::filesystem::path write_pages(int count) {
    std::vector<testing::FixturePage> pages(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) pages[i].content = testing::show_text(72, 700, 12, "Page " + std::to_string(i + 1));
    const auto path = directory_.path() / "pages.pdf";
    testing::write_file(path, testing::build_pdf(pages));
    return path;
  }
  tamrel::testing::TemporaryDirectory directory_;
};

TEST_F(PageTextWorkers, ThreeWorkersCoverTenPagesOnce) {
  PageTextJob job;
  job.source_path = write_pages(10);
  job.page_count = 10;
  const auto slots = run_page_text_job(job, 3);
  ASSERT_EQ(slots.size(), 10u);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    ASSERT_TRUE(slots[i].has_value()) << i;
    EXPECT_EQ(slots[i]->page_index, i);
    EXPECT_FALSE(slots[i]->failed);
    EXPECT_EQ(slots[i]->text, "Page " + std::to_string(i + 1) + "\n");
  }
  // Every claim past the last page ends a worker: three workers, one claim each.
  EXPECT_EQ(job.next_page.load(), 13u);
}

TEST_F(PageTextWorkers, AWorkerThatCannotOpenTheFileOnlyLogs) {
  PageTextJob job;
  job.source_path = directory_.path() / "missing.pdf";
  job.page_count = 4;
  auto [sender, receiver] = make_bounded_queue<PageTextResult>(4);
  const tamrel::testing::DiagnosticLogCapture capture;
  run_pdf_text_worker(job, std::move(sender), 7);
  EXPECT_EQ(receiver.receive().error(), ReceiveFailure::disconnected);
  EXPECT_EQ(job.next_page.load(), 0u);
  const auto events = capture.events("pdf_text_worker_open_failed");
  ASSERT_EQ(events.size(), 1u);
  const std::string message = events[0].find("message")->as_string();
  EXPECT_EQ(message.rfind("worker=7 detail=", 0), 0u) << message;
  EXPECT_LE(message.size(), std::string("worker=7 detail=").size() + 320 * 4);

  // The pages it left are read by the workers that can open the file.
  job.source_path = write_pages(4);
  const auto slots = run_page_text_job(job, 2);
  for (const auto& slot : slots) EXPECT_TRUE(slot.has_value() && !slot->failed);
}

TEST_F(PageTextWorkers, AWorkerStopsWhenTheReceiverIsGone) {
  PageTextJob job;
  job.source_path = write_pages(5);
  job.page_count = 5;
  auto [sender, receiver] = make_bounded_queue<PageTextResult>(1);
  { auto gone = std::move(receiver); }
  run_pdf_text_worker(job, std::move(sender), 1);
  EXPECT_EQ(job.next_page.load(), 1u);
}

TEST_F(PageTextWorkers, ExtractsOnePageWithOptions) {
  auto document = PdfParser().open(write_pages(2));
  ASSERT_TRUE(document.has_value());
  auto text = extract_page_text(*document, 1);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->text, "Page 2\n");
  EXPECT_EQ(text->fragments.size(), 2u);
  PageTextOptions options;
  options.preserve_ligatures = true;
  EXPECT_TRUE(extract_page_text_with_options(*document, 0, options).has_value());
  EXPECT_FALSE(extract_page_text(*document, 2).has_value());
}

}  // namespace
}  // namespace tamrel::pdf
