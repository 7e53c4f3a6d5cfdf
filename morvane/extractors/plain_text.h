// The body of plain-text-extractor: a text file becomes paragraphs (split at blank lines) with
// line, word and character counts as its format metadata. Undecodable bytes become U+FFFD with
// one "text" warning. Any thread; the request's deadline is checked while paragraphs are built.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "morvane/core/config/extraction_config.h"
#include "morvane/core/error/extraction_error.h"
#include "morvane/types/internal_document.h"

namespace morvane {

Result<InternalDocument> extract_plain_text(std::span<const std::uint8_t> bytes,
                                            std::string_view mime_type,
                                            const ExtractionConfig& config);

}  // namespace morvane
