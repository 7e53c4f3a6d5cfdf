// How provider- or profile-supplied names (hosts, providers, models, response ids, error types)
// enter log fields, error contexts and the stream state: trimmed of Unicode white space,
// dropped when empty or holding a control character (U+0000 to U+001F, U+007F to U+009F),
// and cut to at most N characters (Unicode scalar values). Pure functions; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace tamrel {

std::optional<std::string> bounded_visible_str(std::string_view text, std::size_t max_chars);

// The same rule for a JSON value: only a string can give text.
std::optional<std::string> bounded_visible_text(const json::Value* value, std::size_t max_chars);

}  // namespace tamrel
