// The page-text workers of native PDF extraction. A page-text job is shared by all workers of one
// run: each worker opens the PDF with a parser instance of its own, claims pages through the
// job's atomic counter (every page index is claimed exactly once) and sends one result per page
// through the bounded result channel, blocking while it is full. A worker whose open fails logs
// "pdf_text_worker_open_failed" and sends nothing; its pages go to the other workers.
//
// extract_page_text and extract_page_text_with_options read one page of an open document with a
// text extractor made for that page alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/bounded_queue.h"
#include "pdf_backend/parser/pdf_parser.h"
#include "task_cancellation/cancellation_scope.h"

namespace tamrel::pdf {

struct PageTextResult {
  std::uint64_t page_index = 0;  // zero-based
  bool failed = false;
  std::string text;  // the page's plain text, or the failure text
};

inline constexpr std::string_view kPageIndexOutOfRangeText = "PDF page index exceeded the supported range.";
// Results the channel holds per worker before senders wait.
inline constexpr std::size_t kResultsPerWorker = 4;

struct PageTextJob {
  std::filesystem::path source_path;
  std::uint64_t page_count = 0;
  std::atomic<std::uint64_t> next_page{0};
  PdfOpenLimits limits;
  std::optional<CancellationScope> cancellation;
};

std::expected<PageText, PdfParserFailure> extract_page_text(PdfDocument& document, std::uint32_t page_index);
std::expected<PageText, PdfParserFailure> extract_page_text_with_options(PdfDocument& document,
                                                                         std::uint32_t page_index,
                                                                         const PageTextOptions& options);

// The body of one worker thread; returns when the pages run out or the receiver is gone, and
// releases its sender then.
void run_pdf_text_worker(PageTextJob& job, QueueSender<PageTextResult> sender, std::uint64_t worker_number);

// Runs `workers` workers over the job on named threads ("pdf-text-" + number) and collects what
// they send: one slot per page, empty for a page no worker delivered. A thread that cannot be
// started only lowers the parallelism.
std::vector<std::optional<PageTextResult>> run_page_text_job(PageTextJob& job, std::uint64_t workers);

}  // namespace tamrel::pdf
