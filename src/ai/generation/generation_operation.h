// GenerationOperation: one durable unit of AI work in `generation_operations`, held by the feature
// that started it. At most one operation runs per document or per collection. The owner finishes
// it once with the work's result; an operation released unfinished (early return, cancellation,
// an exception) ends 'interrupted' without an outcome record. Finishing and releasing never fail
// the work: ledger failures are logged as "generation_accounting_incomplete".
//
// The handle belongs to one owner and is not shared between threads; copies of its scope travel
// with the work's tasks and may outlive it. reconcile_interrupted_generation_work is the start-up
// sweep that closes everything an earlier process left open.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ai/generation/generation_scope.h"
#include "ai/generation/operation_outcome.h"
#include "base/command_error.h"
#include "database/database.h"

namespace tamrel::ai {

class GenerationOperation {
 public:
  explicit GenerationOperation(GenerationScope scope) : scope_(std::move(scope)) {}
  GenerationOperation(GenerationOperation&& other) noexcept;
  GenerationOperation& operator=(GenerationOperation&&) = delete;
  GenerationOperation(const GenerationOperation&) = delete;
  GenerationOperation& operator=(const GenerationOperation&) = delete;
  ~GenerationOperation();

  [[nodiscard]] const GenerationScope& scope() const { return scope_; }
  [[nodiscard]] const std::string& id() const { return scope_.operation_id; }
  [[nodiscard]] bool finished() const { return finished_; }

  // Hands the open row to another owner (which finishes it through close_generation_operation):
  // this handle then neither finishes nor interrupts it.
  GenerationScope hand_over();

 private:
  friend void finish_generation_operation(GenerationOperation& operation, const CommandError* failure);
  GenerationScope scope_;
  bool finished_ = false;
};

// Starts an operation: ids (the optional operation id and the target) must be 32 hexadecimal
// digits ("invalid_identifier", checked before any database work); at most one target; then, in
// one BEGIN IMMEDIATE transaction, "generation_already_running" when a running row names the same
// document or collection, else a 'running' row with the given id (case kept) or a fresh one.
Result<GenerationOperation> start_generation_operation(const database::Database& database,
                                                       std::optional<std::string_view> operation_id,
                                                       std::optional<std::string_view> document_id,
                                                       std::optional<std::string_view> collection_id,
                                                       std::string_view purpose);

// Records the work's end once ("complete" for a null failure, else "failed" with the ledger code);
// the caller keeps and returns its own result unchanged.
void finish_generation_operation(GenerationOperation& operation, const CommandError* failure);

template <class T>
void finish_generation_operation(GenerationOperation& operation, const Result<T>& result) {
  finish_generation_operation(operation, result ? nullptr : &result.error());
}

// One row of `generation_reuse_events` (a checkpointed result stood in for a provider request).
Result<void> insert_generation_reuse_event(const database::Database& database, std::string_view operation_id,
                                           std::string_view stage, std::string_view cache_key);

// The start-up sweep, one transaction with one time T: running operations → 'interrupted' with
// the outcome "native_process_interrupted" (resultObserved false); native task records still
// running → interrupted at T; started requests → 'interrupted' at T. A failure rolls it all back.
Result<void> reconcile_interrupted_generation_work(const database::Database& database);

}  // namespace tamrel::ai
