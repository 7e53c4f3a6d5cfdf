#include "morvane/plugins/extractor.h"

#include "morvane/core/io/file_bytes.h"
#include "morvane/extraction/derive/derive.h"

namespace morvane {

Result<InternalDocument> DocumentExtractor::extract_file(const std::filesystem::path& path,
                                                         std::string_view mime_type,
                                                         const ExtractionConfig& config) const {
  auto bytes = load_file_bytes(path, max_file_bytes(config));
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return extract_bytes(*bytes, mime_type, config);
}

Result<ExtractedDocument> extract_from_input(const DocumentExtractor& extractor,
                                             DocumentExtractorInput input,
                                             const ExtractionConfig& config) {
  const std::string_view mime_type =
      input.mime_type ? std::string_view(*input.mime_type) : kDefaultInputMimeType;
  Result<InternalDocument> document = [&]() -> Result<InternalDocument> {
    if (input.kind == ExtractorInputKind::Uri) {
      if (!input.uri) {
        return std::unexpected(ExtractionError::validation(
            "document extractor input kind 'uri' requires the 'uri' field"));
      }
      return extractor.extract_file(std::filesystem::path(*input.uri), mime_type, config);
    }
    if (!input.bytes) {
      return std::unexpected(ExtractionError::validation(
          "document extractor input kind 'bytes' requires the 'bytes' field"));
    }
    return extractor.extract_bytes(*input.bytes, mime_type, config);
  }();
  if (!document) return std::unexpected(std::move(document.error()));
  // The payload is released before derivation, so a large input is not held while it runs.
  input.bytes.reset();
  input.uri.reset();
  return derive_document(std::move(*document), config.include_document_structure,
                         config.output_format);
}

}  // namespace morvane
