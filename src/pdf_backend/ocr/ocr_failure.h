// OcrFailure: how one OCR run failed, as the OCR provider and OCR recovery report it. Its
// display text is what error messages quote. A processing failure whose detail is
// kOcrCanceledDetail marks a run the document task cancelled, not an OCR fault. Plain values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tamrel::pdf {

enum class OcrFailureKind : std::uint8_t {
  provider_not_available,
  unsupported_image_format,  // detail: the image format
  invalid_image_data,
  processing_failed,
  network_error,
  authentication_error,
  rate_limit_exceeded,
  low_confidence,
  input_output_error,  // detail: the operating system's error text
  configuration_error,
};

inline constexpr std::string_view kOcrCanceledDetail = "tamrel_document_ocr_canceled";

struct OcrFailure {
  OcrFailureKind kind = OcrFailureKind::processing_failed;
  std::string detail;
  friend bool operator==(const OcrFailure&, const OcrFailure&) = default;
};

// "OCR provider not available: " + detail, "IO error: " + detail, and so on for every kind.
std::string ocr_failure_display_text(const OcrFailure& failure);

}  // namespace tamrel::pdf
