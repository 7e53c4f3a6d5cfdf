#include "morvane/core/config/config_override.h"

namespace morvane {

ExtractionConfig apply_config_override(const ExtractionConfig& base,
                                       const ExtractionConfigOverride& override_config) {
  ExtractionConfig config = base;
  if (override_config.ocr_strategy) config.ocr_strategy = *override_config.ocr_strategy;
  if (override_config.extraction_timeout_secs) config.extraction_timeout_secs = *override_config.extraction_timeout_secs;
  if (override_config.enable_quality_processing) config.enable_quality_processing = *override_config.enable_quality_processing;
  if (override_config.ocr) config.ocr = *override_config.ocr;
  if (override_config.force_ocr) config.force_ocr = *override_config.force_ocr;
  if (override_config.force_ocr_pages) config.force_ocr_pages = *override_config.force_ocr_pages;
  if (override_config.disable_ocr) config.disable_ocr = *override_config.disable_ocr;
  if (override_config.chunking) config.chunking = *override_config.chunking;
  if (override_config.content_filter) config.content_filter = *override_config.content_filter;
  if (override_config.images) config.images = *override_config.images;
  if (override_config.token_reduction) config.token_reduction = *override_config.token_reduction;
  if (override_config.language_detection) config.language_detection = *override_config.language_detection;
  if (override_config.pages) config.pages = *override_config.pages;
  if (override_config.postprocessor) config.postprocessor = *override_config.postprocessor;
  if (override_config.html_options) config.html_options = *override_config.html_options;
  if (override_config.html_output) config.html_output = *override_config.html_output;
  if (override_config.result_format) config.result_format = *override_config.result_format;
  if (override_config.output_format) config.output_format = *override_config.output_format;
  if (override_config.include_document_structure) config.include_document_structure = *override_config.include_document_structure;
  if (override_config.url) config.url = *override_config.url;
  if (override_config.structured_extraction) config.structured_extraction = *override_config.structured_extraction;
  if (override_config.ner) config.ner = *override_config.ner;
  if (override_config.redaction) config.redaction = *override_config.redaction;
  if (override_config.summarization) config.summarization = *override_config.summarization;
  if (override_config.translation) config.translation = *override_config.translation;
  if (override_config.page_classification) config.page_classification = *override_config.page_classification;
  if (override_config.chunk_classification) config.chunk_classification = *override_config.chunk_classification;
  if (override_config.captioning) config.captioning = *override_config.captioning;
  if (override_config.qr_codes) config.qr_codes = *override_config.qr_codes;
  return config;
}

}  // namespace morvane
