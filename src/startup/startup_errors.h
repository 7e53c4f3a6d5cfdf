// Error records of the application context and the file-asset scope, made by name so that each
// code is spelled once. Pure functions; any thread.
#pragma once

#include <string_view>

#include "base/command_error.h"

namespace tamrel::startup_errors {

// Building the application context: a fixed value of the build that does not parse.
CommandError invalid_version(std::string_view text);
CommandError invalid_url(std::string_view text);
CommandError missing_embedded_file(std::string_view key);

// The file-asset scheme refused a request.
CommandError file_asset_refused();

}  // namespace tamrel::startup_errors
