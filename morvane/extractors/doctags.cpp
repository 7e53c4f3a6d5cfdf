#include "morvane/extractors/doctags.h"

#include "morvane/core/log/log.h"
#include "morvane/extraction/doctags/doctags_reader.h"
#include "morvane/text/text_decoding.h"

namespace morvane {

Result<InternalDocument> extract_doctags(std::span<const std::uint8_t> bytes,
                                         std::string_view /*mime_type*/,
                                         const ExtractionConfig& config) {
  log::emit(log::Level::Debug, "morvane::extractors::doctags", "extraction starting",
            {log::field("format", std::string_view("doctags")),
             log::field("size_bytes", bytes.size())});
  const std::uint64_t limit = config.security_limits.value_or(SecurityLimits{}).max_content_size;
  if (bytes.size() > limit) {
    return std::unexpected(
        ExtractionError::security(SecurityViolation::content_too_large(bytes.size(), limit)));
  }
  std::string decoded;
  bool replaced = false;  // not reported: the reader keeps U+FFFD in place
  return parse_doctags(view_or_decode_utf8(bytes, decoded, replaced), config);
}

}  // namespace morvane
