// CommandError is the failure value every fallible operation of the application returns:
// a lower-snake-case `code` and a `message` (one complete English sentence for the learner).
// On the wire it is the record `NativeCommandError`. `Result<T>` pairs it with a success value.
// Plain value types; any thread may use them.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace tamrel {

struct CommandError {
  std::string code;
  std::string message;

  CommandError() = default;
  CommandError(std::string code_text, std::string message_text)
      : code(std::move(code_text)), message(std::move(message_text)) {}

  friend bool operator==(const CommandError&, const CommandError&) = default;
};

template <class T>
using Result = std::expected<T, CommandError>;

// Shorthand for returning a failure from a function that returns Result<T>.
inline std::unexpected<CommandError> fail(std::string code, std::string message) {
  return std::unexpected(CommandError(std::move(code), std::move(message)));
}

}  // namespace tamrel
