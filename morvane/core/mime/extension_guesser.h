// The extension guesser: maps a file extension to candidate MIME types from a table of common
// extensions embedded at build time (generated from Debian's media-types list by
// generate_extension_guesses.py). Case is ignored; the empty extension has no candidate. The
// host's own MIME files are never read. Pure; any thread.
#pragma once

#include <optional>
#include <string_view>

namespace morvane {

// The first candidate type for `extension` (without the dot), if the table knows it.
std::optional<std::string_view> guess_mime_from_extension(std::string_view extension);

}  // namespace morvane
