// Test support for command input records: decode a record from JSON text the way a command
// reads its `input` (the text parsed into a value first, so repeated keys are merged, then the
// record decoded by the command-input rules), answering the record or the decoding message.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "base/json/json.h"

namespace tamrel::testing {

template <class T>
std::expected<T, std::string> decode_input(std::string_view text) {
  auto value = json::parse(text);
  if (!value) return std::unexpected("not JSON: " + value.error().message());
  auto decoded = json::decode<T>(*value, json::command_input_rules);
  if (!decoded) return std::unexpected(decoded.error().message());
  return std::move(*decoded);
}

// The decoding message of `text`, or "decoded" when the record decodes.
template <class T>
std::string refusal_of(std::string_view text) {
  auto decoded = decode_input<T>(text);
  return decoded ? std::string("decoded") : decoded.error();
}

}  // namespace tamrel::testing
