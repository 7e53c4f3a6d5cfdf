// Reading the OCR program's tab-separated output: parse_tesseract_tsv_lines turns the whole
// output of one run into its recognised lines (text, pixel box, paragraph group, lowest word
// confidence), in the order of each line's first word. Malformed rows are skipped; a page that
// would give more than 4,096 lines gives none. Pure, never fails; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel::pdf {

// Pixels of the recognised page image; right and bottom lie just outside the box.
struct OcrPixelBounds {
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  std::uint32_t right = 0;
  std::uint32_t bottom = 0;
  friend bool operator==(const OcrPixelBounds&, const OcrPixelBounds&) = default;
};

struct OcrLine {
  std::string text;
  std::optional<OcrPixelBounds> bounds;  // only when every word has a box
  std::string group;                     // "block:paragraph" of the first word
  std::optional<double> confidence;      // 0..1, the lowest of the words; only when every word has one
  friend bool operator==(const OcrLine&, const OcrLine&) = default;
};

inline constexpr std::size_t kMaximumOcrLines = 4'096;

std::vector<OcrLine> parse_tesseract_tsv_lines(std::string_view output);

}  // namespace tamrel::pdf
