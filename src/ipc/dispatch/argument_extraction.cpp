#include "ipc/dispatch/argument_extraction.h"

#include <fmt/core.h>

namespace tamrel {

std::string ArgumentSource::command_as_written() const {
  return quote_command_name ? fmt::format("\"{}\"", command) : std::string(command);
}

std::string invalid_arguments_text(const ArgumentSource& source, std::string_view key, std::string_view message) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, source.command_as_written(), message);
}

std::string missing_key_text(const ArgumentSource& source, std::string_view key) {
  return invalid_arguments_text(source, key,
                                fmt::format("command {} missing required key {}", source.command_as_written(), key));
}

std::string bytes_payload_text(const ArgumentSource& source, std::string_view key) {
  return invalid_arguments_text(
      source, key,
      fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                  source.command_as_written(), key));
}

std::string missing_state_text(std::string_view parameter, std::string_view command) {
  return fmt::format("state `{}` is not available for command `{}`", parameter, command);
}

std::expected<const json::Value*, std::string> argument_value(const ArgumentSource& source, std::string_view key) {
  const auto* json_body = std::get_if<json::Value>(&source.body);
  if (json_body == nullptr) return std::unexpected(bytes_payload_text(source, key));
  return json_body->find(key);
}

}  // namespace tamrel
