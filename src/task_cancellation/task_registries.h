// The process's three registries of running work and the cancel operations the control
// commands reach them through:
//   - document tasks, keyed by document identifier (flashcard and study-guide generation,
//     image-set work); registration is register_document_generation_task
//     (document_task_registration.h);
//   - learning operations, keyed by operation identifier (semantic preparation and the other
//     work the learning-operation owner registers);
//   - collection study-material operations, keyed by operation identifier (the bundle's batch).
// Each registry is created on first use and lives until the process ends. The cancel
// operations take the registry as a parameter so that tests can use registries of their own.
// Cancelling only sets the scope's flag and wakes its waiters; the work notices by itself.
// Any thread.
#pragma once

#include <memory>
#include <string_view>

#include "base/command_error.h"
#include "task_cancellation/keyed_scope_registry.h"

namespace tamrel {

KeyedScopeRegistry& document_task_registry();
KeyedScopeRegistry& learning_operation_registry();
KeyedScopeRegistry& study_target_operation_registry();

// Cancels the document's running task; "document_generation_not_running" when it has none,
// "document_task_registry_unavailable" when the registry is poisoned.
Result<void> cancel_document_generation_task(std::string_view document_id,
                                             KeyedScopeRegistry& registry = document_task_registry());

// Cancels a registered learning operation and marks it cancel-requested; an identifier with no
// registered operation changes nothing and succeeds too.
Result<void> cancel_learning_operation(std::string_view operation_id,
                                       KeyedScopeRegistry& registry = learning_operation_registry());

// Cancels a running collection study-material operation;
// "study_target_generation_not_running" when there is none.
Result<void> cancel_study_target_operation(
    std::string_view operation_id, KeyedScopeRegistry& registry = study_target_operation_registry());

}  // namespace tamrel
