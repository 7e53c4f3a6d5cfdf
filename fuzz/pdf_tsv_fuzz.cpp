// Feeds arbitrary bytes to the OCR output parser. Besides crashes and sanitizer reports it aborts
// when a result breaks what callers rely on: at most 4,096 lines, non-empty texts, confidences
// within 0..1, and boxes whose right and bottom edges lie past their left and top.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pdf_backend/ocr/tesseract_tsv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto lines = tamrel::pdf::parse_tesseract_tsv_lines(input);
  if (lines.size() > tamrel::pdf::kMaximumOcrLines) std::abort();
  for (const auto& line : lines) {
    if (line.text.empty() || line.group.find(':') == std::string::npos) std::abort();
    if (line.confidence && !(*line.confidence >= 0 && *line.confidence <= 1)) std::abort();
    if (line.bounds && (line.bounds->right <= line.bounds->left || line.bounds->bottom <= line.bounds->top)) {
      std::abort();
    }
  }
  return 0;
}
