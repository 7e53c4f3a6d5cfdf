// The body of doctags-extractor: input up to the content size limit (security_limits
// .max_content_size, 100 MiB by default) is decoded as UTF-8 with replacement and read by the
// DocTags reader; longer input is refused with a Security / ContentTooLarge error before anything
// is decoded. The MIME type passed in is not used. Any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "morvane/core/config/extraction_config.h"
#include "morvane/core/error/extraction_error.h"
#include "morvane/types/internal_document.h"

namespace morvane {

Result<InternalDocument> extract_doctags(std::span<const std::uint8_t> bytes,
                                         std::string_view mime_type,
                                         const ExtractionConfig& config);

}  // namespace morvane
