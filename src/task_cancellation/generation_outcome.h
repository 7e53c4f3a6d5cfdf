// Recording how a generation operation ended in the generation ledger (`generation_operations`)
// when the task that opened the row returns. The ledger write is best effort: a failure is logged
// as "generation_accounting_incomplete" and never changes the task's own result. Any thread; the
// write goes through the database wrapper.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "database/database.h"
#include "task_cancellation/document_task_scope.h"

namespace tamrel {

// The error code the ledger keeps for a failed job: `code` when it is 1 to 80 bytes of 0-9, _ and
// a-z, otherwise "unclassified_native_error" (codes of other shapes may carry arbitrary text).
std::string ledger_error_code(std::string_view code);

// The outcome record: {"schemaVersion":1,"state":…,"errorCode":…|null,"resultObserved":true,
// "artifactPublication":"not_observed"}, members in that order.
std::string generation_outcome_json(std::string_view state, const std::string* error_code);

// Inside the wrapper: reads the clock ("invalid_system_clock"), then
// UPDATE generation_operations SET state=?1,finished_at=?2,outcome_json=?3 WHERE id=?4 AND
// state='running'. A row that is no longer running is left alone and counts as success.
Result<void> update_generation_operation_outcome(const database::Database& ledger, std::string_view state,
                                                 std::string_view outcome_json, std::string_view operation_id);

// Logs a failed outcome write as the warning "generation_accounting_incomplete" (field `code`)
// and drops it; a success does nothing.
void log_generation_accounting_incomplete(const Result<void>& write);

// Records the end of `owner`'s operation once: the first call marks it finished before anything
// else, writes state "complete" (`failure` null) or "failed" with the ledger error code, and
// logs the info event "generation_operation_finished"; later calls do nothing.
void finish_generation_operation(GenerationOperationOwner& owner, const CommandError* failure);

template <class T>
void finish_generation_operation(GenerationOperationOwner& owner, const Result<T>& job_result) {
  finish_generation_operation(owner, job_result ? nullptr : &job_result.error());
}

}  // namespace tamrel
