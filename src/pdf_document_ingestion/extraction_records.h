// The records native PDF extraction passes between its stages, as far as the text-layer
// reliability detector reads them: page texts, laid-out blocks, semantic chunks, the shared
// extraction state and the page recovery plan. Pages are numbered from 1. Plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

}  // namespace tamrel::pdf
