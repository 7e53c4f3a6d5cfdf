// The records native PDF extraction passes between its stages: page texts, laid-out blocks,
// semantic chunks, the shared extraction state, the page recovery plan, and the result with its
// per-page records. Pages are numbered from 1. Plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel::pdf {

struct PdfPageText {
  std::string text;
  std::uint64_t page_number = 0;
  friend bool operator==(const PdfPageText&, const PdfPageText&) = default;
};

struct PdfBlockBox {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const PdfBlockBox&, const PdfBlockBox&) = default;
};

struct PdfBlock {
  std::optional<double> font_size;
  std::string role;
  std::string text;
  std::vector<std::string> text_items;
  std::optional<std::string> heading;  // the heading that applies to a paragraph
  std::optional<std::string> font_name;
  std::uint64_t ordinal = 0;
  std::uint64_t page_number = 0;
  PdfBlockBox box;
  double confidence = 0;
  bool bold = false;
  bool italic = false;
  friend bool operator==(const PdfBlock&, const PdfBlock&) = default;
};

struct PdfSemanticChunk {
  std::string text;
  std::string content;
  std::vector<std::uint64_t> page_numbers;
  std::vector<PdfBlockBox> boxes;
  std::vector<std::string> element_types;
  std::optional<std::string> heading;
  std::uint64_t ordinal = 0;
  std::uint64_t token_estimate = 0;
  bool flag = false;
  friend bool operator==(const PdfSemanticChunk&, const PdfSemanticChunk&) = default;
};

struct PdfExtractionState {
  friend bool operator==(const PdfExtractionState&, const PdfExtractionState&) = default;
  std::vector<PdfPageText> page_texts;
  std::vector<PdfBlock> blocks;
  std::vector<PdfSemanticChunk> chunks;
  std::vector<std::uint64_t> failed_pages;
  std::uint64_t page_count = 0;
  bool semantic_fallback = false;
};

struct PageRecoveryItem {
  std::vector<std::string> reasons;
  std::uint64_t page_number = 0;
  bool required = false;
  friend bool operator==(const PageRecoveryItem&, const PageRecoveryItem&) = default;
};

struct PageRecoveryPlan {
  std::vector<PageRecoveryItem> items;
  std::vector<std::uint64_t> semantic_fallback_pages;
  friend bool operator==(const PageRecoveryPlan&, const PageRecoveryPlan&) = default;
};

// One page of the result: its text and the stored page image (from the source-page render).
struct PdfPageRecord {
  std::string text;
  std::string text_sha256;   // lowercase hexadecimal SHA-256 of the text's UTF-8 bytes
  std::string image_path;    // relative path of the stored page image
  std::string image_sha256;
  std::int64_t page_number = 0;  // the page number capped at the largest signed value
  std::uint64_t image_byte_length = 0;
  friend bool operator==(const PdfPageRecord&, const PdfPageRecord&) = default;
};

enum class PdfFallbackMode : std::uint8_t { none = 0, page_text_fallback = 1, ocr_fallback = 2 };

// "page_text_fallback", "ocr_fallback", or the empty text for none.
constexpr std::string_view pdf_fallback_mode_name(PdfFallbackMode mode) {
  switch (mode) {
    case PdfFallbackMode::page_text_fallback:
      return "page_text_fallback";
    case PdfFallbackMode::ocr_fallback:
      return "ocr_fallback";
    case PdfFallbackMode::none:
      break;
  }
  return "";
}

enum class PdfSourceUnitKind : std::uint8_t { page = 0 };

inline constexpr std::string_view kPdfOcrEngineLabel = "Tesseract CLI via tamrel platform OCR";

// The result of native PDF extraction, in the order the canonical build reads it.
struct PdfExtraction {
  bool has_ocr_confidence = false;
  double mean_ocr_confidence = 0;  // the mean over all OCR results, when there is one
  std::string ocr_engine;          // kPdfOcrEngineLabel with at least one OCR result, else empty
  std::uint64_t ocr_page_count = 0;
  std::vector<PdfPageRecord> pages;
  PdfExtractionState state;
  std::uint64_t page_count = 0;
  bool flag = false;  // always false in the native adapter
  PdfSourceUnitKind source_unit_kind = PdfSourceUnitKind::page;
  std::string extraction_backend;
  std::string render_backend;
  PdfFallbackMode fallback_mode = PdfFallbackMode::none;
};

}  // namespace tamrel::pdf
