#include "shell_gtk/bridge_endpoint.h"

#include <algorithm>
#include <memory>
#include <span>
#include <utility>

#include "base/base64.h"
#include "base/json/json.h"
#include "ipc/command_error_record.h"
#include "ipc/native_command_executor.h"
#include "logging/panic_hook.h"

namespace tamrel {
namespace {

struct Envelope {
  enum class Kind { Invoke, Shell };
  Kind kind = Kind::Invoke;
  std::string command;
  std::string module;
  std::string operation;
  json::Value args = json::Value::object();
};

constexpr std::string_view kInvokeKeys[] = {"kind", "cmd", "args"};
constexpr std::string_view kShellKeys[] = {"kind", "module", "operation", "args"};

const std::string* string_member(const json::Object& object, std::string_view key) {
  const json::Value* value = object.find(key);
  return value != nullptr && value->is_string() ? &value->as_string() : nullptr;
}

// The envelope, or the reason it is not one.
std::expected<Envelope, std::string> read_envelope(json::Value message) {
  if (!message.is_object()) return std::unexpected("the message is not a JSON object");
  json::Object& object = message.as_object();
  const std::string* kind = string_member(object, "kind");
  if (kind == nullptr) return std::unexpected("the member \"kind\" is missing or not a string");

  Envelope envelope;
  std::span<const std::string_view> keys;
  if (*kind == "invoke") {
    envelope.kind = Envelope::Kind::Invoke;
    const std::string* command = string_member(object, "cmd");
    if (command == nullptr) return std::unexpected("the member \"cmd\" is missing or not a string");
    envelope.command = *command;
    keys = kInvokeKeys;
  } else if (*kind == "shell") {
    envelope.kind = Envelope::Kind::Shell;
    const std::string* module = string_member(object, "module");
    const std::string* operation = string_member(object, "operation");
    if (module == nullptr || operation == nullptr) {
      return std::unexpected("the members \"module\" and \"operation\" must be strings");
    }
    envelope.module = *module;
    envelope.operation = *operation;
    keys = kShellKeys;
  } else {
    return std::unexpected("the kind \"" + *kind + "\" is not known");
  }
  for (const auto& [key, value] : object) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      return std::unexpected("the member \"" + key + "\" is not expected");
    }
  }
  if (json::Value* args = object.find("args")) envelope.args = std::move(*args);
  return envelope;
}

// Answers a call whose handler threw. The responder refuses the answer when one was given.
void answer_panicked(Responder& responder) {
  log_panic();
  native_command_panicked_error(responder);
}

}  // namespace

std::string bridge_answer_text(const InvokeAnswer& answer) {
  switch (answer.kind) {
    case InvokeAnswerKind::resolved:
      return "{\"ok\":" + answer.body + "}";
    case InvokeAnswerKind::resolved_bytes:
      return "{\"okBytes\":\"" + base64::encode(answer.body) + "\"}";
    case InvokeAnswerKind::rejected:
      return "{\"err\":" + answer.body + "}";
  }
  return "{\"err\":null}";
}

namespace bridge_rejections {

std::string foreign_origin() {
  return "The request came from a page outside the application and was not executed.";
}
std::string not_a_string() { return "The request must be posted as one JSON text and was not executed."; }
std::string too_large() { return "The request is larger than 64 MiB and was not executed."; }
std::string busy() {
  return "The application is still reading earlier requests; this request was not executed.";
}
std::string invalid_envelope(std::string_view reason) {
  return "The request is not a valid bridge message (" + std::string(reason) + ") and was not executed.";
}

}  // namespace bridge_rejections

void BridgeEndpoint::receive(const ShellCaller& caller, std::optional<std::string_view> posted,
                             BridgeReply reply) const {
  Responder responder(
      [reply = std::move(reply)](InvokeAnswer answer) { reply(bridge_answer_text(answer)); });
  if (caller.origin.kind != ContentOrigin::Kind::Local) {
    responder.reject_with_text(bridge_rejections::foreign_origin());
    return;
  }
  if (!posted) {
    responder.reject_with_text(bridge_rejections::not_a_string());
    return;
  }
  if (posted->size() > kLargestBridgeMessageBytes) {
    responder.reject_with_text(bridge_rejections::too_large());
    return;
  }
  auto message = json::parse(*posted, kLargestBridgeMessageValues);
  if (!message) {
    responder.reject_with_text(message.error().message());
    return;
  }
  auto envelope = read_envelope(std::move(*message));
  if (!envelope) {
    responder.reject_with_text(bridge_rejections::invalid_envelope(envelope.error()));
    return;
  }

  if (envelope->kind == Envelope::Kind::Invoke) {
    Responder kept = responder;
    try {
      handlers_.invoke(Invocation{std::move(envelope->command), InvokeBody(std::move(envelope->args)),
                                  std::move(responder)});
    } catch (...) {
      answer_panicked(kept);
    }
    return;
  }

  auto task = [call = handlers_.call_shell_operation, caller, envelope = std::move(*envelope), responder]() mutable {
    try {
      ShellOperationResult result = call(caller, envelope.module, envelope.operation, envelope.args);
      if (result) {
        responder.resolve(*result);
      } else {
        responder.reject_with_text(result.error());
      }
    } catch (...) {
      answer_panicked(responder);
    }
  };
  if (!handlers_.run_shell_operation(std::move(task))) {
    responder.reject(command_layer_errors::executor_unavailable());
  }
}

}  // namespace tamrel
