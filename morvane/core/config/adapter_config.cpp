#include "morvane/core/config/adapter_config.h"

namespace morvane {

ExtractionConfig build_adapter_extraction_config() {
  ExtractionConfig config;
  config.use_cache = false;
  config.enable_quality_processing = false;
  config.force_ocr = false;
  config.ocr_strategy = OcrStrategy{OcrStrategy::Auto{}};
  config.disable_ocr = true;

  ImageExtractionConfig images;
  images.extract_images = true;
  images.target_dpi = 300;
  images.max_image_dimension = 4096;
  images.inject_placeholders = false;
  images.auto_adjust_dpi = true;
  images.min_dpi = 72;
  images.max_dpi = 600;
  images.max_images_per_page = std::nullopt;
  images.classify = false;
  images.include_page_rasters = false;
  images.run_ocr_on_images = false;
  images.ocr_text_only = false;
  images.append_ocr_text = false;
  images.output_format = ImageOutputFormat{ImageOutputFormat::Type::Native, 0};
  images.include_data_base64 = false;
  config.images = images;

  PageConfig pages;  // the library's default marker format
  pages.extract_pages = true;
  pages.insert_page_markers = false;
  config.pages = pages;

  config.extraction_timeout_secs = 600;
  config.result_format = ResultFormat::ElementBased;
  config.security_limits = SecurityLimits{};
  config.max_embedded_file_bytes = 52'428'800;
  config.output_format = OutputFormat::plain();
  config.escape_markdown = true;
  config.table_anchors = false;
  config.jupyter_cell_rendering = JupyterCellRendering::Both;
  config.use_layout_for_markdown = false;
  config.include_document_structure = true;

  config.url.mode = UrlConfig::Mode::Auto;
  config.url.document_url_pattern = std::nullopt;
  config.url.max_document_urls_per_result = 100;
  config.url.max_total_urls = 1000;
  config.url.allow_local_file_inputs = true;
  config.url.allow_file_uris = true;

  config.max_archive_depth = 3;
  return config;
}

}  // namespace morvane
