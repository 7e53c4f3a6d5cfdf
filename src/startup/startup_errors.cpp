#include "startup/startup_errors.h"

#include <fmt/core.h>

namespace tamrel::startup_errors {

CommandError invalid_version(std::string_view text) {
  return CommandError("application_context_invalid",
                      fmt::format("The application version \"{}\" is not a semantic version.", text));
}

CommandError invalid_url(std::string_view text) {
  return CommandError("application_context_invalid", fmt::format("The address \"{}\" is not a valid URL.", text));
}

CommandError missing_embedded_file(std::string_view key) {
  return CommandError("application_context_invalid",
                      fmt::format("The embedded file \"{}\" is missing or damaged.", key));
}

CommandError file_asset_refused() {
  return CommandError("file_asset_refused",
                      "Only files inside the library's image folder can be shown this way.");
}

}  // namespace tamrel::startup_errors
