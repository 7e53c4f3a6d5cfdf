#include "morvane/core/config/extraction_config.h"

#include <array>

namespace morvane {
namespace {

constexpr std::array<std::string_view, 7> kBuiltInFormatNames = {
    "plain", "markdown", "djot", "html", "json", "structured", "doctags"};

}  // namespace

OutputFormat OutputFormat::from_name(std::string_view name) {
  for (std::size_t i = 0; i < kBuiltInFormatNames.size(); ++i) {
    if (kBuiltInFormatNames[i] == name) return OutputFormat(static_cast<Kind>(i));
  }
  OutputFormat custom(Kind::Custom);
  custom.custom_name_ = std::string(name);
  return custom;
}

std::string_view OutputFormat::name() const {
  if (kind_ == Kind::Custom) return custom_name_;
  return kBuiltInFormatNames[static_cast<std::size_t>(kind_)];
}

ExtractionConfig clone_extraction_config(const ExtractionConfig& config) {
  // The members are values or shared pointers, so the member-wise copy is already the deep copy
  // with the cancellation flag shared.
  return config;
}

Result<void> validate_ocr_switches(const ExtractionConfig& config) {
  const bool ocr_off = config.disable_ocr || (config.ocr.has_value() && !config.ocr->enabled);
  if (!ocr_off) return {};
  if (config.force_ocr) {
    return std::unexpected(
        ExtractionError::validation("force_ocr and disable_ocr cannot both be true"));
  }
  if (config.ocr_strategy.is_scanned_pages()) {
    return std::unexpected(ExtractionError::validation(
        "ocr_strategy selects scanned pages for OCR, but disable_ocr is true"));
  }
  return {};
}

}  // namespace morvane
