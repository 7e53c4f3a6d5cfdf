// MIME detection and validation: the MIME type under which an input is dispatched to
// extractors. A file's type comes from its extension, checked against its first bytes, with the
// content winning where the two disagree; a caller-given type is checked against the supported
// set; bytes in memory are identified by file signatures, ZIP container contents, XML dialects
// and text heuristics.
//
// Every function is synchronous, keeps no state of its own and may run on any number of threads
// at once. File reads block the calling thread; every file opened is closed before returning.
// Diagnostic events use the target "morvane::core::mime".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "morvane/core/error/extraction_error.h"
#include "morvane/core/mime/zip_container.h"

namespace morvane {

struct MimeDetectionLimits {
  static constexpr std::size_t kFileHeadBytes = 4'096;
  static constexpr std::size_t kXmlDialectBytes = 8'192;
  static constexpr std::size_t kHtmlPrologueCharacters = 16;
};

// With `mime_type`, validates it (the path is not looked at). Otherwise decides the type of the
// file at `path` from its extension and content. Neither given: Validation error.
Result<std::string> detect_or_validate_mime(const std::optional<std::filesystem::path>& path,
                                            const std::optional<std::string>& mime_type);

// The extension lookup alone (the answer is not checked against the supported set); with
// `check_exists`, the path's metadata must be readable first.
Result<std::string> detect_mime_from_path(const std::filesystem::path& path, bool check_exists);

// Accepts a supported type: exactly, any "image/" type as given, or case-insensitively, then
// spelled as the supported set spells it. Nothing is trimmed or split.
Result<std::string> validate_mime_type(std::string_view mime_type);

// Decides a type from content alone: signatures, ZIP containers, two legacy magics, then the
// text rules for valid UTF-8. Fails with UnsupportedFormat for other bytes.
Result<std::string> detect_zip_container_mime(std::span<const std::uint8_t> bytes);
inline Result<std::string> detect_zip_container_mime(std::string_view bytes) {
  return detect_zip_container_mime(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// "application/docbook+xml" or "application/x-jats+xml" from an XML text's DOCTYPE or root
// element namespace, or nothing.
std::optional<std::string_view> detect_xml_dialect_mime(std::string_view text);

// The root element's start tag, from '<' to its '>' (processing instructions, comments and the
// DOCTYPE before it skipped), or nothing when the text holds none.
std::optional<std::string_view> xml_root_start_tag(std::string_view text);

// The element name of a start tag such as "<doctag>" or "<a:b x='1'>" ("doctag", "a:b").
std::string_view xml_tag_name(std::string_view tag);

// The first DOCTYPE declaration, from "<!DOCTYPE" up to but not including its closing '>'
// (a '>' inside the bracketed internal subset does not close it).
std::optional<std::string_view> find_xml_doctype(std::string_view text);

// True for JSON-based formats other than plain JSON ("+json", JSON lines).
bool is_json_like_mime(std::string_view mime_type);

}  // namespace morvane
