// The magic-number detector: maps the leading bytes of a buffer to a MIME type through a small
// table of file signatures, first match wins (the table is listed in magic_signatures.cpp). It
// answers only binary types that content detection can use, and never a text type: JSON, HTML
// and XML are left to the text rules. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace morvane {

// `bytes` is everything the caller has: a whole buffer, or the head of a file. Structures that
// lie beyond it (a compound file's directory, for example) count as absent.
std::optional<std::string_view> detect_magic_mime(std::span<const std::uint8_t> bytes);

}  // namespace morvane
