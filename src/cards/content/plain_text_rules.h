// Small value rules shared by the node, mark and atom checks of rich card documents: plain
// text (no C0 or C1 control characters), JSON integers, and bounded plain-text attributes.
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/command_error.h"
#include "base/json/value.h"

namespace tamrel::cards {

// No character below U+0020 and none from U+007F to U+009F (so no TAB, LF or CR either).
bool is_plain_text(std::string_view text);

// A JSON number written without fraction or exponent that fits a signed 64-bit integer.
std::optional<std::int64_t> json_integer(const json::Value& value);

// Absent or null: accepted. A plain-text string of at most `max_characters`: accepted; another
// string: "The {label} is invalid."; any other value: "The {label} must be text."
// (invalid_card_document).
Result<void> validate_bounded_plain_text(const json::Value* value, std::size_t max_characters, std::string_view label);

}  // namespace tamrel::cards
