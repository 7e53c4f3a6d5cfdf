// The Office package sub-commands of morvane-cli: props, zip-check, zip-part, xml, ole and
// embedded, and the --limit flag shared with extract.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/core/config/extraction_config.h"

namespace morvane_cli {

inline constexpr int kExitAbsent = 3;

// Prints the problem and the usage text on standard error; returns the usage exit status (2).
int usage_error(std::string_view problem);

// Applies one "NAME=VALUE" to `limits`, which the first call fills with the standard values.
// The problem's text when the name is unknown or the value is not an unsigned 64-bit decimal.
std::expected<void, std::string> apply_limit_flag(std::optional<morvane::SecurityLimits>& limits,
                                                  std::string_view assignment);

int run_props(const std::vector<std::string>& args);
int run_zip_check(const std::vector<std::string>& args);
int run_zip_part(const std::vector<std::string>& args);
int run_xml(const std::vector<std::string>& args);
int run_ole(const std::vector<std::string>& args);
int run_embedded(const std::vector<std::string>& args);

}  // namespace morvane_cli
