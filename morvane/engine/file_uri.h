// file: URIs of engine inputs as local paths, by the URL Standard's parsing and Linux's file-URL
// rules: the scheme must be "file", the host empty or "localhost" (ASCII case-insensitive), and
// the path's segments are percent-decoded and joined under "/". A decoded segment holding "/" or
// NUL cannot be a path component and is refused. Pure; any thread.
#pragma once

#include <filesystem>
#include <string_view>

#include "morvane/core/error/extraction_error.h"

namespace morvane {

// Failures: Validation "invalid file URI for extraction input: <parser error>";
// UnsupportedFormat "unsupported URI scheme for local file extraction: <scheme>",
// "unsupported non-local file URI host: <host>" or "unsupported file URI path: <uri>".
Result<std::filesystem::path> file_uri_to_path(std::string_view uri);

}  // namespace morvane
