#include "platform/managed_state.h"

#include <fmt/core.h>

#include <mutex>

namespace tamrel {

CommandError ManagedStateRegistry::already_published(std::string_view kind) {
  return CommandError("managed_state_already_published",
                      fmt::format("The managed state {} was already published and was not replaced.", kind));
}

CommandError ManagedStateRegistry::not_published(std::string_view kind) {
  return CommandError("managed_state_not_published",
                      fmt::format("The managed state {} is not available yet.", kind));
}

CommandError ManagedStateRegistry::empty_publication(std::string_view kind) {
  return CommandError("managed_state_empty",
                      fmt::format("The managed state {} was published without a value.", kind));
}

Result<void> ManagedStateRegistry::publish_erased(std::type_index type, std::string_view kind,
                                                  std::shared_ptr<void> value) {
  if (value == nullptr) return std::unexpected(empty_publication(kind));
  std::unique_lock lock(mutex_);
  if (values_.contains(type)) return std::unexpected(already_published(kind));
  values_.emplace(type, std::move(value));
  return {};
}

Result<std::shared_ptr<void>> ManagedStateRegistry::lookup_erased(std::type_index type, std::string_view kind) const {
  std::shared_lock lock(mutex_);
  auto found = values_.find(type);
  if (found == values_.end()) return std::unexpected(not_published(kind));
  return found->second;
}

}  // namespace tamrel
