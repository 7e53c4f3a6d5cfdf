// Extraction of one file or one byte buffer into an ExtractedDocument: the OCR-switch check, the
// MIME type settled (detected or validated), page extraction switched on when the element-based
// result or chunking needs it, the built-in extractors registered and the worker pool created,
// the input handed to the extractor registered for the type, and the extractor's document passed
// through the post-extraction pipeline. Files fall back from one candidate extractor to the next
// when one refuses (PluginError or UnsupportedFormat); bytes have one extractor and no fallback.
//
// Plain calls on the caller's thread, any number at once; they share only the process-wide
// registries and the worker pool. The caller's configuration is never changed: a configuration
// that needs changes is copied. The request's deadline and cancellation are checked just before
// an extractor starts. With `use_cache` on (and a time-to-live other than 0), file extractions go
// through the process-wide on-disk cache, keyed by content and configuration; cache failures
// other than an unreadable input never fail the extraction.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "morvane/core/config/extraction_config.h"
#include "morvane/core/error/extraction_error.h"
#include "morvane/types/extracted_document.h"

namespace morvane {

// The configuration one operation runs with: the caller's own object, or a private copy.
class EffectiveConfig {
 public:
  static EffectiveConfig borrowed(const ExtractionConfig& config) { return EffectiveConfig(&config); }
  static EffectiveConfig copied(ExtractionConfig copy) { return EffectiveConfig(std::move(copy)); }
  EffectiveConfig(const EffectiveConfig&) = delete;
  EffectiveConfig& operator=(const EffectiveConfig&) = delete;

  [[nodiscard]] const ExtractionConfig& get() const { return copy_ ? *copy_ : *borrowed_; }
  [[nodiscard]] bool is_copy() const { return copy_.has_value(); }

 private:
  explicit EffectiveConfig(const ExtractionConfig* borrowed) : borrowed_(borrowed) {}
  explicit EffectiveConfig(ExtractionConfig&& copy) : copy_(std::move(copy)) {}

  const ExtractionConfig* borrowed_ = nullptr;
  std::optional<ExtractionConfig> copy_;
};

// Pages are needed for the element-based result and for chunking. When they are needed and the
// `pages` section does not already extract them, a copy with `extract_pages` on (and, without a
// section, the default marker format and no markers) is returned.
EffectiveConfig ensure_page_extraction(const ExtractionConfig& config);

// The file at `path` (which must exist: "File does not exist: <path>", an Io error of the
// not-found kind, comes first), with the caller's MIME type validated or the type detected.
Result<ExtractedDocument> extract_file(const std::filesystem::path& path,
                                       const std::optional<std::string>& mime_type,
                                       const ExtractionConfig& config);

// Bytes in memory. "application/octet-stream" (exactly) has the type detected from the content;
// any other type is validated.
Result<ExtractedDocument> extract_bytes(std::span<const std::uint8_t> content,
                                        std::string_view mime_type,
                                        const ExtractionConfig& config);

// The bytes of a document embedded in another one, extracted through the registry like a top-level
// byte extraction under `config` (whose reduced max_archive_depth bounds further nesting). With
// `extraction_timeout_secs` set, the extraction runs under its own time limit as well as any
// enclosing one (the earliest deadline counts), with a fresh cancellation flag when the
// configuration has none.
Result<ExtractedDocument> extract_bytes_nested(std::span<const std::uint8_t> content,
                                               std::string_view mime_type,
                                               const ExtractionConfig& config);

// Tries the candidates for a settled MIME type in priority order (internal to extract_file). A
// success after failed candidates carries one "extractor-fallback" warning with their count.
Result<ExtractedDocument> dispatch_to_extractors(const std::filesystem::path& path,
                                                 std::string_view mime_type,
                                                 const ExtractionConfig& config);

}  // namespace morvane
