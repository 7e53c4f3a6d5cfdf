// Argument extraction: how a command arm takes what its operation needs from an invocation —
// managed state by type, and arguments from the top-level argument object by their camel-case
// key, each decoded into its type by the record codec while it is extracted. The first failure
// ends extraction with the shell's own text, answered as a JSON string:
//
//   invalid args `KEY` for command `NAME`: MESSAGE
//     MESSAGE is the decoding message, or "command NAME missing required key KEY", or, for a
//     raw-bytes body, "command NAME expected a value for key KEY but the IPC call used a bytes
//     payload";
//   state `PARAM` is not available for command `NAME`
//     when the managed state the parameter names has not been published yet.
//
// Values decode by the command-input rules (json::command_input_rules: null is "unit value" in
// failure texts). Asynchronous commands that take their input raw write their name between
// double quotes in both places of the argument text. A body that is not a JSON object has no keys; members of the
// argument object that no parameter names are ignored. An argument of type std::optional<T> is
// none when its key is absent or null.
//
// Parameters are described by value (state<T>, argument<T>, host()), so an arm lists them once.
// Pure functions of the invocation and the host; any thread.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "base/json/codec.h"
#include "ipc/bridge/command_host.h"
#include "ipc/bridge/invocation.h"

namespace tamrel {

// Where arguments come from, and how the command's name is written in failure texts.
struct ArgumentSource {
  std::string_view command;
  const InvokeBody& body;
  CommandHost& host;
  bool quote_command_name = false;

  [[nodiscard]] std::string command_as_written() const;
};

// The failure texts.
std::string invalid_arguments_text(const ArgumentSource& source, std::string_view key, std::string_view message);
std::string missing_key_text(const ArgumentSource& source, std::string_view key);
std::string bytes_payload_text(const ArgumentSource& source, std::string_view key);
std::string missing_state_text(std::string_view parameter, std::string_view command);

// The value under `key`: null when the body is JSON without that key (or not an object); the
// bytes-payload text when the body is raw bytes.
std::expected<const json::Value*, std::string> argument_value(const ArgumentSource& source, std::string_view key);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Managed state of kind T, passed to the operation as T&.
template <class T>
struct StateParameter {
  std::string_view name;
  using Extracted = std::shared_ptr<T>;

  std::expected<Extracted, std::string> extract(const ArgumentSource& source) const {
    auto found = source.host.states.lookup<T>();
    if (!found) return std::unexpected(missing_state_text(name, source.command));
    return std::move(*found);
  }
};

// The argument under `key`, decoded as T.
template <class T>
struct ArgumentParameter {
  std::string_view key;
  using Extracted = T;

  std::expected<Extracted, std::string> extract(const ArgumentSource& source) const {
    auto value = argument_value(source, key);
    if (!value) return std::unexpected(std::move(value.error()));
    if (*value == nullptr) {
      if constexpr (IsOptional<T>::value) {
        return T{};
      } else {
        return std::unexpected(missing_key_text(source, key));
      }
    }
    auto decoded = json::decode<T>(**value, json::command_input_rules);
    if (!decoded) return std::unexpected(invalid_arguments_text(source, key, decoded.error().message()));
    return std::move(*decoded);
  }
};

// The command host itself (the application handle), passed as CommandHost&.
struct HostParameter {
  using Extracted = std::reference_wrapper<CommandHost>;
  std::expected<Extracted, std::string> extract(const ArgumentSource& source) const { return std::ref(source.host); }
};

template <class T>
StateParameter<T> state(std::string_view name) {
  return {name};
}
template <class T>
ArgumentParameter<T> argument(std::string_view key) {
  return {key};
}
inline HostParameter host() { return {}; }

// What an operation receives for an extracted value: state and the host by reference, arguments
// by value.
template <class T>
T& operation_argument(std::shared_ptr<T>& state_value) {
  return *state_value;
}
inline CommandHost& operation_argument(std::reference_wrapper<CommandHost>& host_value) { return host_value.get(); }
template <class T>
T&& operation_argument(T& value) {
  return std::move(value);
}

}  // namespace tamrel
