#include "morvane/core/config/config_defaults.h"

namespace morvane {

UrlConfig default_url_config() {
  UrlConfig url;
  url.mode = UrlConfig::Mode::Auto;
  url.max_document_urls_per_result = 100;
  url.max_total_urls = 1000;
  url.allow_local_file_inputs = true;
  url.allow_file_uris = true;
  return url;
}

ExtractionConfig default_extraction_config() {
  ExtractionConfig config;
  config.use_cache = true;
  config.enable_quality_processing = true;
  config.force_ocr = false;
  config.disable_ocr = false;
  config.extraction_timeout_secs = 600;
  config.result_format = ResultFormat::Unified;
  config.max_embedded_file_bytes = 52'428'800;
  config.output_format = OutputFormat::plain();
  config.escape_markdown = true;
  config.table_anchors = false;
  config.jupyter_cell_rendering = JupyterCellRendering::Both;
  config.url = default_url_config();
  config.max_archive_depth = 3;
  return config;
}

HtmlConversionOptions default_html_conversion_options() {
  // The record's member initialisers are exactly the conversion's standard option set.
  return HtmlConversionOptions{};
}

SecurityLimits effective_security_limits(const ExtractionConfig& config) {
  return config.security_limits.value_or(SecurityLimits{});
}

}  // namespace morvane
