#include "ipc/command_error_record.h"

#include <fmt/core.h>

#include <utility>

#include "base/command_error_json.h"
#include "base/json/decode_error.h"
#include "base/json/writer.h"

namespace tamrel {

CommandError new_command_error(std::string code, std::string message) {
  return CommandError(std::move(code), std::move(message));
}

void write_command_error_json(std::string& out, const CommandError& error) { json::encode_into(out, error); }

std::string command_error_json(const CommandError& error) { return json::encode(error); }

std::string command_error_debug_text(const CommandError& error) {
  std::string text = "CommandError { code: ";
  json::append_string(text, error.code);
  text += ", message: ";
  json::append_string(text, error.message);
  text += " }";
  return text;
}

CommandError serialization_message_to_app_error(std::string_view error_text) {
  // A decode failure without a position prints as its bare text, so the JSON mapper logs and
  // answers exactly what a failure arriving as text needs.
  return json_error_to_app_error(json::JsonDecodeError{.reason = std::string(error_text)});
}

namespace command_layer_errors {

CommandError invalid_library_generation() {
  return {"invalid_library_generation", "The library generation must be a nonnegative integer."};
}

CommandError unknown_command() {
  return {"unknown_native_command", "The requested native command is not registered."};
}

CommandError executor_unavailable() {
  return {"native_command_executor_unavailable",
          "Native command execution is unavailable. This request was not executed. Restart Tamrel."};
}

CommandError queue_full() {
  return {"native_command_queue_full",
          "Native command capacity is full. This request was not executed; wait for current work to finish "
          "before trying again."};
}

CommandError panicked() {
  return {"native_command_panicked",
          "Native command execution failed unexpectedly. Its outcome may be unknown; do not repeat a "
          "mutation with a new operation identity. Restart Tamrel."};
}

CommandError unavailable_in_this_build() {
  return {"native_command_unavailable",
          "This feature is not available in this build yet. This request was not executed."};
}

}  // namespace command_layer_errors

}  // namespace tamrel
