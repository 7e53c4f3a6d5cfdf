// DocumentTaskRegistration: one running document task's hold on the shared resources: its
// DocumentTaskScope, its entry in the document task registry and its ordinary learning-task
// admission. Produced by register_document_generation_task, or built by a spawner that
// registered the task itself, and consumed by the document task runner.
//
// Releasing (explicitly or by dropping it), in this order: the scope record is dropped; the
// scope is cancelled, so every holder of a clone sees the task as over; the document's entry
// leaves the registry under the registry's lock (skipped when that lock is poisoned); the
// admission slot returns. A registration is released exactly once. Move-only; it may be released
// on any thread.
#pragma once

#include <memory>
#include <string>

#include "base/command_error.h"
#include "task_cancellation/document_task_scope.h"
#include "task_cancellation/keyed_scope_registry.h"
#include "task_cancellation/task_registries.h"
#include "workload/learning_task_admission.h"

namespace tamrel {

class DocumentTaskRegistration {
 public:
  DocumentTaskRegistration(DocumentTaskScope scope, ScopeRegistration entry, LearningTaskAdmission admission);
  DocumentTaskRegistration(DocumentTaskRegistration&&) noexcept = default;
  DocumentTaskRegistration& operator=(DocumentTaskRegistration&& other) noexcept;
  DocumentTaskRegistration(const DocumentTaskRegistration&) = delete;
  DocumentTaskRegistration& operator=(const DocumentTaskRegistration&) = delete;
  ~DocumentTaskRegistration();

  // The task's scope; valid until release.
  [[nodiscard]] const DocumentTaskScope& scope() const { return parts_->scope; }
  [[nodiscard]] bool released() const { return parts_ == nullptr; }

  void release() noexcept;

 private:
  struct Parts {
    DocumentTaskScope scope;
    ScopeRegistration entry;
    LearningTaskAdmission admission;
  };
  std::unique_ptr<Parts> parts_;
};

// Takes an ordinary learning-task admission (its errors pass through), then registers
// `document_id` in `registry`: "document_task_registry_unavailable" when the registry is
// poisoned, "document_generation_already_running" when the document has a task, then reads the
// clock ("invalid_system_clock") for the progress record's start. On every failure the admission
// is returned again and the registry is left as it was.
Result<DocumentTaskRegistration> register_document_generation_task(
    std::string document_id, KeyedScopeRegistry& registry = document_task_registry(),
    LearningTaskRegistry& admission = *process_learning_task_registry());

}  // namespace tamrel
