#include "pdf_backend/dispatch/pdf_user_errors.h"

#include "pdf_backend/parser/pdf_parser.h"

namespace tamrel::pdf {

CommandError pdf_extraction_error(PdfExtractionFailure failure) {
  const std::string page = std::to_string(failure.page.value_or(0));
  const std::string identity(kPdfExtractionIdentity);
  if (failure.kind == PdfParserFailureKind::page_text_extraction) {
    return CommandError("pdf_text_extraction_failed",
                        "Text could not be extracted from PDF page " + page + " by " + identity + ": " + failure.detail);
  }
  return CommandError("pdf_open_failed",
                      "The PDF could not be opened by the extraction adapter (" + identity + "): " + failure.detail);
}

CommandError pdf_render_error(PdfRendererFailure failure, std::string_view renderer_identity) {
  const std::string identity(renderer_identity);
  switch (failure.kind) {
    case PdfRendererFailureKind::renderer_unavailable:
      return CommandError("pdf_renderer_unavailable",
                          "The PDF page renderer (" + identity + ") could not be loaded: " + failure.detail);
    case PdfRendererFailureKind::page_render:
    case PdfRendererFailureKind::page_load:
      return CommandError("pdf_render_failed", "PDF page " + std::to_string(failure.page.value_or(0)) +
                                                   " could not be rendered by " + identity + ": " + failure.detail);
    case PdfRendererFailureKind::document_opening:
      break;
  }
  return CommandError("pdf_render_open_failed",
                      "The PDF could not be opened by the rendering adapter (" + identity + "): " + failure.detail);
}

CommandError ocr_failure_error(bool has_page, std::uint64_t page, OcrFailure failure) {
  if (failure.kind == OcrFailureKind::processing_failed && failure.detail == kOcrCanceledDetail) {
    return CommandError("ai_request_canceled", "The document generation request was canceled.");
  }
  const std::string page_part = has_page ? " page " + std::to_string(page) : std::string();
  switch (failure.kind) {
    case OcrFailureKind::provider_not_available:
      return CommandError(
          "document_ocr_unavailable",
          "The PDF text layer is unreliable and tamrel needs local OCR to recover it, but Tesseract OCR is not "
          "available. Install Tesseract with English trained data (or set TAMREL_TESSERACT_PATH), then retry "
          "generation. The original PDF remains in Documents.");
    case OcrFailureKind::low_confidence:
      return CommandError("document_ocr_low_confidence", "OCR confidence was too low to trust the recovered text for PDF" +
                                                             page_part +
                                                             ". The original PDF remains available for visual review.");
    default:
      break;
  }
  return CommandError("document_ocr_failed", "The PDF text layer is unreliable and OCR failed for PDF" + page_part + ": " +
                                                 ocr_failure_display_text(failure) +
                                                 ". The original PDF remains in Documents.");
}

}  // namespace tamrel::pdf
