#include "task_cancellation/task_registries.h"

#include "task_cancellation/task_cancellation_errors.h"

namespace tamrel {
namespace {

// The process's registries are never destroyed: work on detached threads may still release
// into them while the process exits.
using ProcessRegistry = const std::shared_ptr<KeyedScopeRegistry>* const;

// Cancels `key` in `registry`; `not_running` answers an unregistered key (or success when null).
Result<void> cancel_registered(KeyedScopeRegistry& registry, std::string_view key,
                               CommandError (*unavailable)(), CommandError (*not_running)()) {
  auto outcome = registry.cancel(key);
  if (!outcome) return std::unexpected(unavailable());
  if (*outcome == CancelOutcome::not_registered && not_running != nullptr) {
    return std::unexpected(not_running());
  }
  return {};
}

}  // namespace

KeyedScopeRegistry& document_task_registry() {
  static ProcessRegistry registry = new std::shared_ptr<KeyedScopeRegistry>(KeyedScopeRegistry::create());
  return **registry;
}

KeyedScopeRegistry& learning_operation_registry() {
  static ProcessRegistry registry = new std::shared_ptr<KeyedScopeRegistry>(KeyedScopeRegistry::create());
  return **registry;
}

KeyedScopeRegistry& study_target_operation_registry() {
  static ProcessRegistry registry = new std::shared_ptr<KeyedScopeRegistry>(KeyedScopeRegistry::create());
  return **registry;
}

Result<void> cancel_document_generation_task(std::string_view document_id, KeyedScopeRegistry& registry) {
  return cancel_registered(registry, document_id, task_errors::document_task_registry_unavailable,
                           task_errors::document_generation_not_running);
}

Result<void> cancel_learning_operation(std::string_view operation_id, KeyedScopeRegistry& registry) {
  return cancel_registered(registry, operation_id, task_errors::learning_operation_registry_unavailable,
                           nullptr);
}

Result<void> cancel_study_target_operation(std::string_view operation_id, KeyedScopeRegistry& registry) {
  return cancel_registered(registry, operation_id, task_errors::study_target_registry_unavailable,
                           task_errors::study_target_generation_not_running);
}

}  // namespace tamrel
