#include "pdf_backend/extraction/page_text_workers.h"

#include <limits>
#include <thread>

#include "base/named_thread.h"
#include "document_canonical/text_cleaning.h"
#include "logging/diagnostic_event.h"

namespace tamrel::pdf {
namespace {

constexpr std::size_t kOpenFailureCharacters = 320;

}  // namespace

std::expected<PageText, PdfParserFailure> extract_page_text_with_options(PdfDocument& document,
                                                                         std::uint32_t page_index,
                                                                         const PageTextOptions& options) {
  return document.page_text(page_index, options);
}

std::expected<PageText, PdfParserFailure> extract_page_text(PdfDocument& document, std::uint32_t page_index) {
  return extract_page_text_with_options(document, page_index, PageTextOptions{});
}

void run_pdf_text_worker(PageTextJob& job, QueueSender<PageTextResult> sender, std::uint64_t worker_number) {
  auto document = PdfParser(job.limits).open(job.source_path);
  if (!document) {
    const std::string detail = document_canonical::clean_bounded_text(document.error().text, kOpenFailureCharacters);
    log_app_info("pdf_text_worker_open_failed", "worker=" + std::to_string(worker_number) + " detail=" + detail);
    return;
  }
  if (job.cancellation) document->bind_cancellation(*job.cancellation);
  for (;;) {
    const std::uint64_t page = job.next_page.fetch_add(1);
    if (page >= job.page_count) return;
    PageTextResult result{page, false, {}};
    if (page > std::numeric_limits<std::uint32_t>::max()) {
      result.failed = true;
      result.text = std::string(kPageIndexOutOfRangeText);
    } else if (auto text = extract_page_text(*document, static_cast<std::uint32_t>(page))) {
      result.text = std::move(text->text);
    } else {
      result.failed = true;
      result.text = std::move(text.error().text);
    }
    if (sender.send_until(std::move(result), QueueSender<PageTextResult>::Clock::time_point::max()) ==
        SendResult::closed) {
      return;
    }
  }
}

std::vector<std::optional<PageTextResult>> run_page_text_job(PageTextJob& job, std::uint64_t workers) {
  std::vector<std::optional<PageTextResult>> slots(job.page_count);
  const std::size_t capacity = static_cast<std::size_t>(std::max<std::uint64_t>(workers, 1)) * kResultsPerWorker;
  auto [sender, receiver] = make_bounded_queue<PageTextResult>(capacity);
  std::vector<std::thread> threads;
  for (std::uint64_t worker = 1; worker <= workers; ++worker) {
    auto thread = start_named_thread("pdf-text-" + std::to_string(worker),
                                     [&job, worker_sender = sender, worker]() mutable {
                                       run_pdf_text_worker(job, std::move(worker_sender), worker);
                                     });
    if (thread) threads.push_back(std::move(*thread));
  }
  // Only the workers hold senders now, so the channel ends when the last worker returns.
  { auto released = std::move(sender); }
  for (;;) {
    auto result = receiver.receive();
    if (!result) break;
    if (result->page_index < slots.size()) slots[result->page_index] = std::move(*result);
  }
  for (std::thread& thread : threads) thread.join();
  return slots;
}

}  // namespace tamrel::pdf
