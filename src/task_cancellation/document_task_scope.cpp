#include "task_cancellation/document_task_scope.h"

#include <utility>

#include "task_cancellation/task_cancellation_errors.h"

namespace tamrel {
namespace {

thread_local const DocumentTaskScope* current_scope = nullptr;

std::mutex& starter_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<const GenerationOperationStarter>& installed_starter() {
  static std::shared_ptr<const GenerationOperationStarter> starter;
  return starter;
}

std::shared_ptr<const GenerationOperationStarter> current_starter() {
  std::lock_guard lock(starter_mutex());
  return installed_starter();
}

}  // namespace

std::string DocumentTaskProgress::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void DocumentTaskProgress::set_status(std::string status) {
  std::lock_guard lock(mutex_);
  status_ = std::move(status);
}

std::optional<DocumentTaskScope> current_document_task_scope() {
  if (current_scope == nullptr) return std::nullopt;
  return *current_scope;
}

ScopedCurrentDocumentTask::ScopedCurrentDocumentTask(const DocumentTaskScope& scope)
    : scope_(scope), previous_(std::exchange(current_scope, &scope_)) {}

ScopedCurrentDocumentTask::~ScopedCurrentDocumentTask() { current_scope = previous_; }

GenerationOperationStarter install_generation_operation_starter(GenerationOperationStarter starter) {
  auto replacement = starter ? std::make_shared<const GenerationOperationStarter>(std::move(starter)) : nullptr;
  std::lock_guard lock(starter_mutex());
  auto previous = std::exchange(installed_starter(), std::move(replacement));
  return previous ? *previous : GenerationOperationStarter{};
}

Result<std::optional<GenerationOperationOwner>> current_document_generation_accounting() {
  if (current_scope == nullptr) return std::optional<GenerationOperationOwner>();
  auto slot = current_scope->owner_slot->lock();
  if (!slot) return std::unexpected(task_errors::document_task_registry_unavailable());
  if (!(*slot)->has_value()) {
    // Started under the slot's lock, so one task never opens two rows.
    const auto starter = current_starter();
    if (!starter) return std::unexpected(task_errors::generation_ledger_unavailable());
    auto owner = (*starter)(current_scope->task_id);
    if (!owner) return std::unexpected(std::move(owner.error()));
    **slot = std::move(*owner);
  }
  return **slot;
}

}  // namespace tamrel
