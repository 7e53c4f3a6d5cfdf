// The per-user application data directory of an application identifier on Linux:
// `$XDG_DATA_HOME/<identifier>` when XDG_DATA_HOME is an absolute path, otherwise
// `$HOME/.local/share/<identifier>`. Both desktop shells resolve it through this one lookup.
// The lookup only computes a path; it creates nothing. Any thread may call it (it reads the
// environment, which the program does not change while it runs).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/command_error.h"

namespace tamrel {

// Reads XDG_DATA_HOME and HOME from the environment.
Result<std::filesystem::path> application_data_directory(std::string_view identifier);

// The same rule over given values (an absent variable is std::nullopt), for callers and tests
// that must not depend on the process environment.
Result<std::filesystem::path> application_data_directory_from(std::string_view identifier,
                                                              std::optional<std::string_view> xdg_data_home,
                                                              std::optional<std::string_view> home);

}  // namespace tamrel
