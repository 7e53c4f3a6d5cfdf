#include "ipc/bridge/secret_inputs.h"

#include <algorithm>
#include <array>

#include "base/secret.h"

namespace tamrel {
namespace {

constexpr std::array<std::string_view, 1> kCommandsWithSecretInput = {"set_ai_provider_credential"};

}  // namespace

bool command_input_carries_secret(std::string_view command) {
  return std::find(kCommandsWithSecretInput.begin(), kCommandsWithSecretInput.end(), command) !=
         kCommandsWithSecretInput.end();
}

bool request_text_names_secret_command(std::string_view request_text) {
  return std::any_of(kCommandsWithSecretInput.begin(), kCommandsWithSecretInput.end(), [&](std::string_view name) {
    for (auto at = request_text.find(name); at != std::string_view::npos; at = request_text.find(name, at + 1)) {
      if (at > 0 && request_text[at - 1] == '"' && at + name.size() < request_text.size() &&
          request_text[at + name.size()] == '"') {
        return true;
      }
    }
    return false;
  });
}

void wipe_value_strings(json::Value& value) noexcept {
  if (value.is_string()) {
    wipe_string(value.as_string());
  } else if (value.is_array()) {
    for (json::Value& element : value.as_array()) wipe_value_strings(element);
  } else if (value.is_object()) {
    for (auto& [key, member] : value.as_object()) {
      wipe_string(key);
      wipe_value_strings(member);
    }
  }
}

}  // namespace tamrel
