// The extractor interfaces. DocumentExtractor turns bytes or a file of a MIME type into an
// InternalDocument; InputExtractor turns a DocumentExtractorInput straight into a finished
// ExtractedDocument. FormatExtractor is an extractor offering both views, its `extract` being
// the default bridge (extract_from_input): it calls its own extract_bytes or extract_file and
// derives the result. Every built-in is a FormatExtractor; an input-only plug-in implements
// InputExtractor alone.
//
// Extractors are shared, reference-counted and stateless per document: one instance serves any
// number of extractions on any threads at once. Extraction operations are plain synchronous
// calls that check the request's deadline and cancellation (check_interrupt) as they work.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "morvane/core/config/extraction_config.h"
#include "morvane/core/error/extraction_error.h"
#include "morvane/plugins/extractor_input.h"
#include "morvane/plugins/plugin.h"
#include "morvane/types/extracted_document.h"
#include "morvane/types/internal_document.h"

namespace morvane {

// A borrowed view of the MIME types (exact types, or a major type and "/*") an extractor claims.
using MimeTypeList = std::span<const std::string_view>;

class DocumentExtractor : public virtual Plugin {
 public:
  virtual Result<InternalDocument> extract_bytes(std::span<const std::uint8_t> content,
                                                 std::string_view mime_type,
                                                 const ExtractionConfig& config) const = 0;
  // Default: the whole file through load_file_bytes (bounded by the configuration's archive
  // size limit), then extract_bytes; the read's error is returned unchanged.
  virtual Result<InternalDocument> extract_file(const std::filesystem::path& path,
                                                std::string_view mime_type,
                                                const ExtractionConfig& config) const;
  [[nodiscard]] virtual MimeTypeList supported_mime_types() const = 0;
  // Higher is preferred.
  [[nodiscard]] virtual std::int32_t priority() const = 0;
  [[nodiscard]] virtual bool can_handle(const std::filesystem::path& path,
                                        std::string_view mime_type) const = 0;
};

class InputExtractor : public virtual Plugin {
 public:
  virtual Result<ExtractedDocument> extract(DocumentExtractorInput input,
                                            const ExtractionConfig& config) const = 0;
  [[nodiscard]] virtual MimeTypeList supported_mime_types() const = 0;
  [[nodiscard]] virtual std::int32_t priority() const = 0;
  [[nodiscard]] virtual bool can_handle(const std::filesystem::path& path,
                                        std::string_view mime_type) const = 0;
};

// The MIME type an input reaches its extractor with when it names none.
inline constexpr std::string_view kDefaultInputMimeType = "application/octet-stream";

// The default `extract`: a bytes input goes to `extractor.extract_bytes`, a uri input (its text
// unaltered as the path) to `extractor.extract_file`, with the input's MIME type or
// "application/octet-stream"; the document is derived with the configuration's
// `include_document_structure` and `output_format`. A missing payload is a Validation error
// ("document extractor input kind 'bytes' requires the 'bytes' field", or 'uri'); an extractor
// error is returned unchanged.
Result<ExtractedDocument> extract_from_input(const DocumentExtractor& extractor,
                                             DocumentExtractorInput input,
                                             const ExtractionConfig& config);

// An extractor presenting both views on one object.
class FormatExtractor : public DocumentExtractor, public InputExtractor {
 public:
  Result<ExtractedDocument> extract(DocumentExtractorInput input,
                                    const ExtractionConfig& config) const override {
    return extract_from_input(*this, std::move(input), config);
  }
  [[nodiscard]] MimeTypeList supported_mime_types() const override = 0;
  [[nodiscard]] std::int32_t priority() const override = 0;
  [[nodiscard]] bool can_handle(const std::filesystem::path& path,
                                std::string_view mime_type) const override = 0;
};

}  // namespace morvane
