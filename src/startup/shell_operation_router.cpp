#include "startup/shell_operation_router.h"

#include <mutex>
#include <optional>

#include "base/json/codec.h"

namespace tamrel {
namespace {

struct OpenUrlArguments {
  std::string url;
  std::optional<std::string> with;
};

constexpr auto describe_json(json::For<OpenUrlArguments>) {
  return json::record<OpenUrlArguments>("OpenUrlArguments", json::required("url", &OpenUrlArguments::url),
                                        json::optional("with", &OpenUrlArguments::with))
      .ignoring_unknown_keys();
}

// A link passes the opener's global scope before the opener sees it.
std::optional<std::string> opener_scope_refusal(const AccessTable& table, const json::Value& args) {
  auto decoded = json::decode<OpenUrlArguments>(args);
  if (!decoded) return "invalid args for command open_url: " + decoded.error().message();
  if (opener_allows(table, decoded->url)) return std::nullopt;
  return opener_refusal(decoded->url, decoded->with ? std::optional<std::string_view>(*decoded->with) : std::nullopt);
}

}  // namespace

std::string ShellOperationRouter::not_allowed(std::string_view invoked_name) {
  return "Command " + std::string(invoked_name) + " not allowed by ACL";
}

std::string ShellOperationRouter::not_found(std::string_view operation) {
  return "Command " + std::string(operation) + " not found";
}

void ShellOperationRouter::register_handler(std::string module, std::string operation, ShellOperationHandler handler) {
  std::unique_lock lock(mutex_);
  handlers_.insert_or_assign(OperationKey{std::move(module), std::move(operation)}, std::move(handler));
}

ShellOperationHandler ShellOperationRouter::handler_for(std::string_view module, std::string_view operation) const {
  std::shared_lock lock(mutex_);
  auto found = handlers_.find(OperationKey{std::string(module), std::string(operation)});
  return found == handlers_.end() ? ShellOperationHandler() : found->second;
}

ShellOperationResult ShellOperationRouter::call_shell_operation(const ShellCaller& caller, std::string_view module,
                                                                std::string_view operation,
                                                                const json::Value& args) const {
  std::optional<AccessGrant> grant;
  if (module == kChannelDeliveryModule && operation == kChannelDeliveryOperation) {
    grant.emplace();
  } else {
    grant = decide_access(table_, caller, module, operation);
    if (!grant) {
      std::string invoked(module);
      invoked += '.';
      invoked += operation;
      return std::unexpected(not_allowed(invoked));
    }
    if (module == kOpenerModule && operation == "open_url") {
      if (auto refusal = opener_scope_refusal(table_, args)) return std::unexpected(std::move(*refusal));
    }
  }
  const ShellOperationHandler handler = handler_for(module, operation);
  if (!handler) return std::unexpected(not_found(operation));
  return handler(ShellOperationCall{caller, module, operation, args, *grant});
}

}  // namespace tamrel
