// The JSON value of a test's literal text. Text that does not parse fails the running test and
// gives null, so a typo in a fixture shows as a failure rather than as undefined behaviour. Also
// the decoding message of a record read from such a value by the command-input rules.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/json/json.h"

namespace tamrel::testing {

inline json::Value parsed_json(std::string_view text) {
  auto value = json::parse(text);
  if (!value) {
    ADD_FAILURE() << "fixture is not JSON (" << value.error().message() << "): " << text.substr(0, 200);
    return json::Value();
  }
  return std::move(*value);
}

// The message of decoding T from `text`'s value by the command-input rules; "" when it decodes.
template <class T>
std::string command_input_decoding_message(std::string_view text) {
  auto decoded = json::decode<T>(parsed_json(text), json::command_input_rules);
  return decoded ? std::string() : decoded.error().message();
}

}  // namespace tamrel::testing
