// The error records of the PDF parser, the page renderer and OCR recovery.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf_backend/dispatch/pdf_user_errors.h"
#include "pdf_backend/parser/pdf_parser.h"

namespace tamrel::pdf {
namespace {

const std::string kIdentity(kPdfExtractionIdentity);

TEST(PdfUserErrors, MapsParserFailures) {
  EXPECT_EQ(kIdentity.size(), 44u);
  EXPECT_EQ(pdf_extraction_error({3, "bad page", PdfParserFailureKind::page_text_extraction}),
            CommandError("pdf_text_extraction_failed",
                         "Text could not be extracted from PDF page 3 by " + kIdentity + ": bad page"));
  EXPECT_EQ(pdf_extraction_error({std::nullopt, "no page", PdfParserFailureKind::page_text_extraction}).message,
            "Text could not be extracted from PDF page 0 by " + kIdentity + ": no page");
  EXPECT_EQ(pdf_extraction_error({5, "broken", PdfParserFailureKind::opening}),
            CommandError("pdf_open_failed", "The PDF could not be opened by the extraction adapter (" + kIdentity +
                                                "): broken"));
}

TEST(PdfUserErrors, MapsRendererFailures) {
  struct Case {
    PdfRendererFailure failure;
    CommandError expected;
  };
  const std::vector<Case> cases = {
      {{std::nullopt, "missing library", PdfRendererFailureKind::renderer_unavailable},
       {"pdf_renderer_unavailable", "The PDF page renderer (renderer-x) could not be loaded: missing library"}},
      {{2, "locked", PdfRendererFailureKind::document_opening},
       {"pdf_render_open_failed", "The PDF could not be opened by the rendering adapter (renderer-x): locked"}},
      {{std::nullopt, "blank", PdfRendererFailureKind::page_render},
       {"pdf_render_failed", "PDF page 0 could not be rendered by renderer-x: blank"}},
      {{9, "gone", PdfRendererFailureKind::page_load},
       {"pdf_render_failed", "PDF page 9 could not be rendered by renderer-x: gone"}},
  };
  for (const Case& c : cases) EXPECT_EQ(pdf_render_error(c.failure, "renderer-x"), c.expected) << c.expected.message;
}

TEST(PdfUserErrors, MapsOcrFailures) {
  struct Case {
    bool has_page;
    std::uint64_t page;
    OcrFailure failure;
    std::string code;
    std::string message;
  };
  const std::string unavailable =
      "The PDF text layer is unreliable and tamrel needs local OCR to recover it, but Tesseract OCR is not available. "
      "Install Tesseract with English trained data (or set TAMREL_TESSERACT_PATH), then retry generation. The "
      "original PDF remains in Documents.";
  const std::vector<Case> cases = {
      {true, 4, {OcrFailureKind::processing_failed, std::string(kOcrCanceledDetail)}, "ai_request_canceled",
       "The document generation request was canceled."},
      {true, 4, {OcrFailureKind::provider_not_available, "no tesseract"}, "document_ocr_unavailable", unavailable},
      {true, 2, {OcrFailureKind::low_confidence, "0.2"}, "document_ocr_low_confidence",
       "OCR confidence was too low to trust the recovered text for PDF page 2. The original PDF remains available for "
       "visual review."},
      {false, 2, {OcrFailureKind::low_confidence, "0.2"}, "document_ocr_low_confidence",
       "OCR confidence was too low to trust the recovered text for PDF. The original PDF remains available for visual "
       "review."},
      {true, 4, {OcrFailureKind::input_output_error, "No such file or directory"}, "document_ocr_failed",
       "The PDF text layer is unreliable and OCR failed for PDF page 4: IO error: No such file or directory. The "
       "original PDF remains in Documents."},
      {false, 0, {OcrFailureKind::processing_failed, "exit 1"}, "document_ocr_failed",
       "The PDF text layer is unreliable and OCR failed for PDF: OCR processing failed: exit 1. The original PDF "
       "remains in Documents."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ocr_failure_error(c.has_page, c.page, c.failure), CommandError(c.code, c.message)) << c.message;
  }
}

TEST(PdfUserErrors, EveryOcrFailureKindHasADisplayText) {
  const std::vector<std::pair<OcrFailureKind, std::string>> prefixes = {
      {OcrFailureKind::provider_not_available, "OCR provider not available: "},
      {OcrFailureKind::unsupported_image_format, "Unsupported image format: "},
      {OcrFailureKind::invalid_image_data, "Invalid image data: "},
      {OcrFailureKind::processing_failed, "OCR processing failed: "},
      {OcrFailureKind::network_error, "Network error: "},
      {OcrFailureKind::authentication_error, "Authentication error: "},
      {OcrFailureKind::rate_limit_exceeded, "Rate limit exceeded: "},
      {OcrFailureKind::low_confidence, "Low confidence results: "},
      {OcrFailureKind::input_output_error, "IO error: "},
      {OcrFailureKind::configuration_error, "Configuration error: "},
  };
  for (const auto& [kind, prefix] : prefixes) EXPECT_EQ(ocr_failure_display_text({kind, "d"}), prefix + "d");
}

}  // namespace
}  // namespace tamrel::pdf
