#include "pdf_backend/ocr/ocr_failure.h"

namespace tamrel::pdf {

std::string ocr_failure_display_text(const OcrFailure& failure) {
  std::string_view prefix;
  switch (failure.kind) {
    case OcrFailureKind::provider_not_available:
      prefix = "OCR provider not available: ";
      break;
    case OcrFailureKind::unsupported_image_format:
      prefix = "Unsupported image format: ";
      break;
    case OcrFailureKind::invalid_image_data:
      prefix = "Invalid image data: ";
      break;
    case OcrFailureKind::processing_failed:
      prefix = "OCR processing failed: ";
      break;
    case OcrFailureKind::network_error:
      prefix = "Network error: ";
      break;
    case OcrFailureKind::authentication_error:
      prefix = "Authentication error: ";
      break;
    case OcrFailureKind::rate_limit_exceeded:
      prefix = "Rate limit exceeded: ";
      break;
    case OcrFailureKind::low_confidence:
      prefix = "Low confidence results: ";
      break;
    case OcrFailureKind::input_output_error:
      prefix = "IO error: ";
      break;
    case OcrFailureKind::configuration_error:
      prefix = "Configuration error: ";
      break;
  }
  return std::string(prefix) + failure.detail;
}

}  // namespace tamrel::pdf
