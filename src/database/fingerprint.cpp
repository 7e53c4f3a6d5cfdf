#include "database/fingerprint.h"

#include <fmt/format.h>

#include "base/hash.h"
#include "base/json/decode_error.h"
#include "base/utf8.h"
#include "logging/error_mapping.h"

namespace tamrel::database {
namespace detail {

Result<std::string> fingerprint_canonical_text(std::optional<std::string_view> kind,
                                               const std::optional<std::string>& canonical_json) {
  if (!canonical_json) {
    return std::unexpected(json_error_to_app_error(
        json::JsonDecodeError{"a string of the record is not valid UTF-8"}));
  }
  Sha256 hasher;
  if (kind) {
    hasher.update(*kind);
    hasher.update(std::string_view("\0", 1));
  }
  hasher.update(*canonical_json);
  return to_hex(hasher.finish());
}

}  // namespace detail

Result<PlaceholderSection> build_placeholder_section(std::string topic_key, std::string title,
                                                     std::string_view description) {
  PlaceholderSection section;
  section.content.overview = utf8::trim_white_space(description).empty()
                                 ? fmt::format("Review {} in the selected source material.", title)
                                 : std::string(description);
  auto hash = json_digest(std::make_tuple(title, section.content));
  if (!hash) return std::unexpected(std::move(hash.error()));
  section.topic_key = std::move(topic_key);
  section.title = std::move(title);
  section.content_hash = std::move(*hash);
  return section;
}

}  // namespace tamrel::database
