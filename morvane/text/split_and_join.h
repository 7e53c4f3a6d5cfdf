// Small text operations the extractors share: splitting a separated list into trimmed, non-empty
// segments, and joining the strings of a JSON array.
//
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"

namespace morvane {

// Splits at every `separator`, trims Unicode white space from each segment and keeps the non-empty
// ones, in order.
std::vector<std::string> split_trimmed(std::string_view text, char32_t separator);

// The JSON strings of `values` concatenated in order; other values contribute nothing.
std::string concat_string_values(const std::vector<tamrel::json::Value>& values);

}  // namespace morvane
