// The error records of the task registries and of generation accounting, made by name so that
// each code and sentence is spelled once. Pure constructors; any thread.
#pragma once

#include "base/command_error.h"

namespace tamrel::task_errors {

// Document tasks (flashcard and study-guide generation, image-set work).
CommandError document_task_registry_unavailable();
CommandError document_generation_already_running();
CommandError document_generation_not_running();

// Learning operations. The code is the admission registry's; the sentence is this registry's.
CommandError learning_operation_registry_unavailable();

// Collection study-material operations.
CommandError study_target_registry_unavailable();
CommandError study_target_generation_not_running();

// A document task asked for its generation ledger row before the ledger was wired in.
CommandError generation_ledger_unavailable();

}  // namespace tamrel::task_errors
