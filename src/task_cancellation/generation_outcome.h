// Finishing the generation ledger row that a document task's owner slot holds, when the task
// that opened it returns. The ledger's statements and records live in ai/generation; this is the
// owner slot's side. Any thread.
#pragma once

#include "ai/generation/operation_outcome.h"
#include "base/command_error.h"
#include "task_cancellation/document_task_scope.h"

namespace tamrel {

using ai::generation_outcome_json;
using ai::ledger_error_code;
using ai::log_generation_accounting_incomplete;
using ai::update_generation_operation_outcome;

// Records the end of `owner`'s operation once ("complete" for a null failure, else "failed" with
// the ledger error code) and logs "generation_operation_finished"; later calls do nothing.
void finish_generation_operation(GenerationOperationOwner& owner, const CommandError* failure);

template <class T>
void finish_generation_operation(GenerationOperationOwner& owner, const Result<T>& job_result) {
  finish_generation_operation(owner, job_result ? nullptr : &job_result.error());
}

}  // namespace tamrel
