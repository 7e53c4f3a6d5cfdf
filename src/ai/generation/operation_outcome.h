// How a generation operation ends in the ledger (`generation_operations`): the stored error code,
// the outcome record, the guarded closing statements and the common warning for a ledger write
// that failed. Ledger writes after work has started are best effort: a failure is logged as
// "generation_accounting_incomplete" and never changes the result of the work. Any thread; every
// write goes through the database wrapper.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "database/database.h"

namespace tamrel::ai {

inline constexpr std::string_view kGenerationLedgerTarget = "ai.generation";

// The error code the ledger keeps for failed native work: `code` when it is 1 to 80 bytes of 0-9,
// _ and a-z, otherwise "unclassified_native_error" (codes of other shapes may carry any text).
std::string ledger_error_code(std::string_view code);

// The outcome record, compact: {"schemaVersion":1,"state":…,"errorCode":…|null,
// "resultObserved":…,"artifactPublication":"not_observed"}, members in that order.
std::string generation_outcome_json(std::string_view state, const std::string* error_code,
                                    bool result_observed = true);

// Inside the wrapper: reads the clock ("invalid_system_clock"), then sets state, finished_at and
// outcome_json of the row, guarded by state='running'. A row no longer running is left alone and
// counts as success.
Result<void> update_generation_operation_outcome(const database::Database& ledger, std::string_view state,
                                                 std::string_view outcome_json, std::string_view operation_id);

// Inside the wrapper: reads the clock, then sets state and finished_at (outcome_json untouched),
// guarded by state='running'.
Result<void> set_generation_operation_state(const database::Database& ledger, std::string_view state,
                                            std::string_view operation_id);

// Logs a failed ledger write as the warning "generation_accounting_incomplete" (field `code`)
// and drops it; a success does nothing.
void log_generation_accounting_incomplete(const Result<void>& write);

// Closes an operation row with its owner's result once: when `finished` is already set nothing
// happens; otherwise the flag is set before any write, state "complete" (`failure` null) or
// "failed" with the ledger error code is written, a failed write is logged, and the info event
// "generation_operation_finished" follows whether or not the write succeeded.
void close_generation_operation(std::string_view operation_id, const database::Database& ledger, bool& finished,
                                const CommandError* failure);

// Closes an operation row whose owner let go of it unfinished: 'interrupted' with no outcome
// record, unless `finished` is already set. Never throws; failures are logged.
void interrupt_released_generation_operation(std::string_view operation_id, const database::Database& ledger,
                                             bool& finished) noexcept;

}  // namespace tamrel::ai
