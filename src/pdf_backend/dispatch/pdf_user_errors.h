// The error records through which failures of the PDF machinery reach the learner: the native
// parser's (pdf_extraction_error), the page renderer's (pdf_render_error) and OCR recovery's
// (ocr_failure_error). Every kind has a row, so the mappers cannot fail; a missing page reads as
// 0 for the PDF failures and as no page part for OCR. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "pdf_backend/ocr/ocr_failure.h"

namespace tamrel::pdf {

enum class PdfParserFailureKind : std::uint8_t { page_text_extraction, opening };

struct PdfExtractionFailure {
  std::optional<std::uint64_t> page;
  std::string detail;  // the parser error's display text
  PdfParserFailureKind kind = PdfParserFailureKind::opening;
};

enum class PdfRendererFailureKind : std::uint8_t {
  renderer_unavailable,  // also a bound renderer that does not match the active identity
  document_opening,
  page_render,
  page_load,
};

struct PdfRendererFailure {
  std::optional<std::uint64_t> page;
  std::string detail;
  PdfRendererFailureKind kind = PdfRendererFailureKind::document_opening;
};

// "pdf_text_extraction_failed" or "pdf_open_failed", quoting kPdfExtractionIdentity.
CommandError pdf_extraction_error(PdfExtractionFailure failure);

// "pdf_renderer_unavailable", "pdf_render_open_failed" or "pdf_render_failed", quoting the
// identity of the renderer the caller holds (kNoPdfRendererIdentity before one is bound).
CommandError pdf_render_error(PdfRendererFailure failure, std::string_view renderer_identity);

// "ai_request_canceled" for a cancelled run (tested first), "document_ocr_unavailable",
// "document_ocr_low_confidence" or "document_ocr_failed".
CommandError ocr_failure_error(bool has_page, std::uint64_t page, OcrFailure failure);

}  // namespace tamrel::pdf
