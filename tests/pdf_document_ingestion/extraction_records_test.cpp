#include "pdf_document_ingestion/extraction_records.h"

#include <gtest/gtest.h>

namespace tamrel::pdf {
namespace {

TEST(PdfExtractionRecords, ResultDefaultsDescribeANativeExtractionWithoutOcr) {
  const PdfExtraction result;
  EXPECT_FALSE(result.has_ocr_confidence);
  EXPECT_TRUE(result.ocr_engine.empty());
  EXPECT_FALSE(result.flag);
  EXPECT_EQ(result.source_unit_kind, PdfSourceUnitKind::page);
  EXPECT_EQ(result.fallback_mode, PdfFallbackMode::none);
  // The fallback mode is stored as one byte with these values and names.
  static_assert(sizeof(PdfFallbackMode) == 1);
  const std::vector<std::tuple<PdfFallbackMode, int, std::string_view>> modes = {
      {PdfFallbackMode::none, 0, ""},
      {PdfFallbackMode::page_text_fallback, 1, "page_text_fallback"},
      {PdfFallbackMode::ocr_fallback, 2, "ocr_fallback"},
  };
  for (const auto& [mode, value, name] : modes) {
    EXPECT_EQ(static_cast<int>(mode), value);
    EXPECT_EQ(pdf_fallback_mode_name(mode), name);
  }
}

}  // namespace
}  // namespace tamrel::pdf
