// The body of docx-extractor: the package is parsed (archive limits first), built into a
// document, given its metadata from the property parts, one image record per picture, its pages
// split at page breaks, and, while archive depth remains, the files under "word/embeddings/" as
// nested documents. Any thread; one call per document.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "morvane/core/config/extraction_config.h"
#include "morvane/core/error/extraction_error.h"
#include "morvane/types/internal_document.h"

namespace morvane {

Result<InternalDocument> extract_docx(std::span<const std::uint8_t> bytes,
                                      std::string_view mime_type, const ExtractionConfig& config);

// A comma-separated keyword list: entries trimmed, empty ones dropped.
std::vector<std::string> split_keywords(std::string_view text);

}  // namespace morvane
