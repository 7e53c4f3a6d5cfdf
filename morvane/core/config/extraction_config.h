// ExtractionConfig is the one configuration record every extraction takes: scalar switches and
// limits plus optional sub-records, one per optional stage (absent: the stage is skipped or uses
// its defaults). The member order of ExtractionConfig and of every sub-record is the order of
// their encodings, which cache keys hash, so it must not change.
//
// The record is plain data. Copying it (clone_extraction_config, or the copy constructor) is a
// deep copy of every sub-record, string, list and JSON value, except `cancel_token`, which all
// copies of one request share. A record handed to the engine is never changed; a stage that
// needs a changed configuration works on a copy. Any number of threads may read one record and
// make copies of it at the same time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "morvane/core/config/ai_config.h"
#include "morvane/core/config/chunking_config.h"
#include "morvane/core/config/html_config.h"
#include "morvane/core/config/ocr_config.h"
#include "morvane/core/config/output_format.h"
#include "morvane/core/error/extraction_error.h"

namespace morvane {

// Cooperative cancellation of one request: set by the canceller (the host, or the time limit),
// read by the extraction without a lock.
class CancellationFlag {
 public:
  void cancel() { cancelled_.store(true, std::memory_order_release); }
  [[nodiscard]] bool is_cancelled() const { return cancelled_.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> cancelled_{false};
};

using CancelToken = std::shared_ptr<CancellationFlag>;

// The time limit in force for a request: when the enclosing with_extraction_timeout call started,
// when its limit passes, and that limit in milliseconds. Nested calls keep the earliest one.
struct ExtractionDeadline {
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point expires_at;
  std::uint64_t limit_ms = 0;
};

// Resource limits against hostile input. The member initialisers are the standard values, used
// wherever a configuration has no `security_limits`.
struct SecurityLimits {
  std::uint64_t max_archive_size = 524'288'000;  // total uncompressed size of an archive
  std::uint64_t max_compression_ratio = 100;     // per entry, uncompressed to compressed
  std::uint64_t max_files_in_archive = 10'000;
  std::uint64_t max_nesting_depth = 1'024;
  std::uint64_t max_entity_length = 1'048'576;
  std::uint64_t max_content_size = 104'857'600;
  std::uint64_t max_iterations = 10'000'000;
  std::uint64_t max_xml_depth = 1'024;
  std::uint64_t max_table_cells = 100'000;
  std::optional<std::uint64_t> max_pages;

  friend bool operator==(const SecurityLimits&, const SecurityLimits&) = default;
};

struct ConcurrencyConfig {
  std::optional<std::uint64_t> max_threads;  // the worker-thread budget
  friend bool operator==(const ConcurrencyConfig&, const ConcurrencyConfig&) = default;
};

// Per-page content and page markers. "{page_num}" in the marker stands for the page number.
struct PageConfig {
  static constexpr std::string_view kDefaultMarkerFormat = "\n\n<!-- PAGE {page_num} -->\n\n";

  bool extract_pages = false;
  bool insert_page_markers = false;
  std::string marker_format = std::string(kDefaultMarkerFormat);

  friend bool operator==(const PageConfig&, const PageConfig&) = default;
};

// Which pages OCR may be applied to; tagged by `mode`.
struct OcrStrategy {
  struct Auto {
    friend bool operator==(const Auto&, const Auto&) = default;
  };
  struct ScannedPages {
    double min_confidence = 0.0;
    friend bool operator==(const ScannedPages&, const ScannedPages&) = default;
  };

  std::variant<Auto, ScannedPages> mode;

  [[nodiscard]] bool is_scanned_pages() const {
    return std::holds_alternative<ScannedPages>(mode);
  }
  friend bool operator==(const OcrStrategy&, const OcrStrategy&) = default;
};

enum class ResultFormat : std::uint8_t { Unified = 0, ElementBased = 1 };

enum class JupyterCellRendering : std::uint8_t { Source = 0, Outputs = 1, Both = 2 };

// Which page furniture to keep.
struct ContentFilterConfig {
  bool include_headers = false;
  bool include_footers = false;
  bool include_footnotes = false;
  bool strip_repeating_text = false;
  bool include_watermarks = false;

  friend bool operator==(const ContentFilterConfig&, const ContentFilterConfig&) = default;
};

// Encoding of extracted images; tagged by `type`, with a quality for the lossy ones.
struct ImageOutputFormat {
  enum class Type : std::uint8_t { Native, Png, Jpeg, Webp, Heif };
  Type type = Type::Native;
  std::uint8_t quality = 0;  // only for Jpeg, Webp and Heif

  friend bool operator==(const ImageOutputFormat&, const ImageOutputFormat&) = default;
};

// Image extraction. The member initialisers are the values the application uses.
struct ImageExtractionConfig {
  bool extract_images = true;
  std::int32_t target_dpi = 300;
  std::int32_t max_image_dimension = 4096;
  bool inject_placeholders = false;
  bool auto_adjust_dpi = true;
  std::int32_t min_dpi = 72;
  std::int32_t max_dpi = 600;
  std::optional<std::uint32_t> max_images_per_page;
  bool classify = false;
  bool include_page_rasters = false;
  bool run_ocr_on_images = false;
  bool ocr_text_only = false;
  bool append_ocr_text = false;
  ImageOutputFormat output_format;
  bool include_data_base64 = false;

  friend bool operator==(const ImageExtractionConfig&, const ImageExtractionConfig&) = default;
};

struct TokenReductionConfig {
  std::string mode;
  bool preserve_important_words = false;
  friend bool operator==(const TokenReductionConfig&, const TokenReductionConfig&) = default;
};

struct LanguageDetectionConfig {
  bool enabled = false;
  double min_confidence = 0.0;
  bool detect_multiple = false;
  friend bool operator==(const LanguageDetectionConfig&, const LanguageDetectionConfig&) = default;
};

// Selection of post-processors by name.
struct PostProcessorConfig {
  bool enabled = false;
  std::optional<std::vector<std::string>> enabled_processors;
  std::optional<std::vector<std::string>> disabled_processors;
  friend bool operator==(const PostProcessorConfig&, const PostProcessorConfig&) = default;
};

struct EmailConfig {
  // Code page assumed for message files that declare none.
  std::optional<std::uint32_t> msg_fallback_codepage;
  friend bool operator==(const EmailConfig&, const EmailConfig&) = default;
};

struct CsvConfig {
  std::optional<std::string> delimiter;
  std::vector<std::string> comment_prefixes;
  friend bool operator==(const CsvConfig&, const CsvConfig&) = default;
};

// Handling of URL inputs and of URLs harvested from documents.
struct UrlConfig {
  enum class Mode : std::uint8_t { Auto = 0, Document = 1, Crawl = 2 };
  Mode mode = Mode::Auto;
  std::optional<std::string> document_url_pattern;
  std::optional<std::uint32_t> max_document_urls_per_result;
  std::optional<std::uint32_t> max_total_urls;
  bool allow_local_file_inputs = false;
  bool allow_file_uris = false;

  friend bool operator==(const UrlConfig&, const UrlConfig&) = default;
};

struct ExtractionConfig {
  bool use_cache = false;
  bool enable_quality_processing = false;
  std::optional<OcrConfig> ocr;
  bool force_ocr = false;
  OcrStrategy ocr_strategy;
  std::optional<std::vector<std::uint32_t>> force_ocr_pages;
  bool disable_ocr = false;
  std::optional<ChunkingConfig> chunking;
  std::optional<ContentFilterConfig> content_filter;
  std::optional<ImageExtractionConfig> images;
  std::optional<TokenReductionConfig> token_reduction;
  std::optional<LanguageDetectionConfig> language_detection;
  std::optional<PageConfig> pages;
  std::optional<PostProcessorConfig> postprocessor;
  std::optional<HtmlConversionOptions> html_options;
  std::optional<HtmlOutputConfig> html_output;
  std::optional<std::uint64_t> extraction_timeout_secs;
  std::optional<std::uint64_t> max_concurrent_extractions;
  ResultFormat result_format = ResultFormat::Unified;
  std::optional<SecurityLimits> security_limits;
  std::optional<std::uint64_t> max_embedded_file_bytes;
  OutputFormat output_format;
  bool escape_markdown = false;
  bool table_anchors = false;
  JupyterCellRendering jupyter_cell_rendering = JupyterCellRendering::Both;
  bool use_layout_for_markdown = false;
  bool include_document_structure = false;
  std::optional<AccelerationConfig> acceleration;
  std::optional<std::string> cache_namespace;
  std::optional<std::uint64_t> cache_ttl_secs;
  std::optional<EmailConfig> email;
  std::optional<CsvConfig> csv;
  std::optional<ConcurrencyConfig> concurrency;
  UrlConfig url;
  std::uint64_t max_archive_depth = 3;
  std::optional<StructuredExtractionConfig> structured_extraction;
  std::optional<NerConfig> ner;
  std::optional<RedactionConfig> redaction;
  std::optional<SummarizationConfig> summarization;
  std::optional<TranslationConfig> translation;
  std::optional<PageClassificationConfig> page_classification;
  std::optional<ChunkClassificationConfig> chunk_classification;
  std::optional<CaptioningConfig> captioning;
  std::optional<bool> qr_codes;

  // Not encoded: the source's name as the caller knows it (hashed separately into file cache
  // keys), the request's cancellation flag, shared by every copy, and the time limit that
  // with_extraction_timeout put in force for the work running under this configuration.
  std::optional<std::string> source_name;
  CancelToken cancel_token;
  std::shared_ptr<const ExtractionDeadline> deadline;

  // Field by field; the cancellation flags and deadlines compare by identity.
  friend bool operator==(const ExtractionConfig&, const ExtractionConfig&) = default;
};

// A deep copy whose cancel_token is the original's (shared, not duplicated).
ExtractionConfig clone_extraction_config(const ExtractionConfig& config);

// Rejects contradictory OCR switches with a Validation error; the first failing check wins.
// OCR counts as off when `disable_ocr` is set or `ocr` is present with `enabled` false.
Result<void> validate_ocr_switches(const ExtractionConfig& config);

}  // namespace morvane
