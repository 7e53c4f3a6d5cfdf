// The router of direct front-end calls of shell operations ("module.operation"). A shell hands
// every such call here with the caller it recorded for the calling page; the router checks the
// access table, and the opener's scope for links, before any handler runs. The shell registers
// the handlers of the operations it implements; an allowed operation without a handler answers
// "Command <operation> not found". The application's own commands never pass through here.
//
// Handlers are registered while the shell is set up; calls may then come from any thread.
// Registration and calls may overlap safely.
#pragma once

#include <expected>
#include <functional>
#include <map>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "startup/access_table.h"

namespace tamrel {

// A direct call answers a JSON value or the text of its failure.
using ShellOperationResult = std::expected<json::Value, std::string>;

struct ShellOperationCall {
  const ShellCaller& caller;
  std::string_view module;
  std::string_view operation;
  const json::Value& args;
  // The scopes the call runs with; empty for the exempt channel delivery.
  const AccessGrant& grant;
};

using ShellOperationHandler = std::function<ShellOperationResult(const ShellOperationCall&)>;

// The shell's own delivery of queued channel data to the page: exempt from the access check.
inline constexpr std::string_view kChannelDeliveryModule = "channel";
inline constexpr std::string_view kChannelDeliveryOperation = "fetch";

class ShellOperationRouter {
 public:
  // The table must outlive the router (it belongs to the application context).
  explicit ShellOperationRouter(const AccessTable& table) : table_(table) {}

  void register_handler(std::string module, std::string operation, ShellOperationHandler handler);

  ShellOperationResult call_shell_operation(const ShellCaller& caller, std::string_view module,
                                            std::string_view operation, const json::Value& args) const;

  static std::string not_allowed(std::string_view invoked_name);
  static std::string not_found(std::string_view operation);

 private:
  [[nodiscard]] ShellOperationHandler handler_for(std::string_view module, std::string_view operation) const;

  const AccessTable& table_;
  mutable std::shared_mutex mutex_;
  std::map<OperationKey, ShellOperationHandler> handlers_;
};

}  // namespace tamrel
