// ExtractionConfigOverride is the per-input configuration of an engine input: a record of
// optional members, each standing for one field of ExtractionConfig. A member that is set
// replaces that whole field for the input (a sub-record is replaced wholesale, never merged);
// every other field keeps the call's value. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "morvane/core/config/extraction_config.h"

namespace morvane {

struct ExtractionConfigOverride {
  std::optional<OcrStrategy> ocr_strategy;
  std::optional<std::uint64_t> extraction_timeout_secs;
  std::optional<bool> enable_quality_processing;
  std::optional<OcrConfig> ocr;
  std::optional<bool> force_ocr;
  std::optional<std::vector<std::uint32_t>> force_ocr_pages;
  std::optional<bool> disable_ocr;
  std::optional<ChunkingConfig> chunking;
  std::optional<ContentFilterConfig> content_filter;
  std::optional<ImageExtractionConfig> images;
  std::optional<TokenReductionConfig> token_reduction;
  std::optional<LanguageDetectionConfig> language_detection;
  std::optional<PageConfig> pages;
  std::optional<PostProcessorConfig> postprocessor;
  std::optional<HtmlConversionOptions> html_options;
  std::optional<HtmlOutputConfig> html_output;
  std::optional<ResultFormat> result_format;
  std::optional<OutputFormat> output_format;
  std::optional<bool> include_document_structure;
  std::optional<UrlConfig> url;
  std::optional<StructuredExtractionConfig> structured_extraction;
  std::optional<NerConfig> ner;
  std::optional<RedactionConfig> redaction;
  std::optional<SummarizationConfig> summarization;
  std::optional<TranslationConfig> translation;
  std::optional<PageClassificationConfig> page_classification;
  std::optional<ChunkClassificationConfig> chunk_classification;
  std::optional<CaptioningConfig> captioning;
  std::optional<bool> qr_codes;

  friend bool operator==(const ExtractionConfigOverride&,
                         const ExtractionConfigOverride&) = default;
};

// A copy of `config` with every member that `override_config` sets replacing its field.
ExtractionConfig apply_config_override(const ExtractionConfig& config,
                                       const ExtractionConfigOverride& override_config);

}  // namespace morvane
