// DocumentTaskScope: what a running document task (flashcard or study-guide generation,
// image-set work, background document preparation) shares with the code it runs: the document
// identifier it is registered under, its cancellation scope, its generation-ledger owner slot and
// its progress record. The task's registration owns the parts; holders keep clones.
//
// While a job runs, its scope is the task-local current scope of the job's thread
// (ScopedCurrentDocumentTask, installed by the document task runner for the whole run). The AI
// request code finds it with current_document_task_scope(); a document AI request made without
// one is refused by its caller.
//
// The owner slot holds the task's open row in the generation ledger once the job has asked for
// it (current_document_generation_accounting); the runner finishes that row when the job ends.
// The slot has its own poisonable lock, taken by the job when it fills the slot and by the runner
// when it finishes the owner.
//
// Any thread may hold and clone these values; the current scope is per thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "base/poisonable_mutex.h"
#include "database/database.h"
#include "task_cancellation/cancellation_scope.h"

namespace tamrel {

// The task's open row in the generation ledger.
struct GenerationOperationOwner {
  std::string operation_id;  // the row's `id` in `generation_operations`
  database::Database ledger;  // the database the row lives in
  bool finished = false;      // set by the first finish_generation_operation
};

using GenerationOwnerSlot = PoisonableMutex<std::optional<GenerationOperationOwner>>;

// The task's progress as its report shows it; starts at "preparing".
class DocumentTaskProgress {
 public:
  explicit DocumentTaskProgress(std::int64_t started_at_ms) : started_at_ms_(started_at_ms) {}

  [[nodiscard]] std::int64_t started_at_ms() const { return started_at_ms_; }
  [[nodiscard]] std::string status() const;
  void set_status(std::string status);

 private:
  const std::int64_t started_at_ms_;  // Unix milliseconds
  mutable std::mutex mutex_;
  std::string status_ = "preparing";
};

struct DocumentTaskScope {
  std::string task_id;  // the document identifier the task is registered under
  CancellationScope cancellation;
  std::shared_ptr<GenerationOwnerSlot> owner_slot;
  std::shared_ptr<DocumentTaskProgress> progress;
};

// A clone of the calling thread's current document task scope, or none outside a document task.
std::optional<DocumentTaskScope> current_document_task_scope();

// Installs a clone of `scope` as the calling thread's current scope for its lifetime and puts
// the previous one back when it goes. Created and destroyed on the same thread.
class ScopedCurrentDocumentTask {
 public:
  explicit ScopedCurrentDocumentTask(const DocumentTaskScope& scope);
  ScopedCurrentDocumentTask(const ScopedCurrentDocumentTask&) = delete;
  ScopedCurrentDocumentTask& operator=(const ScopedCurrentDocumentTask&) = delete;
  ~ScopedCurrentDocumentTask();

 private:
  DocumentTaskScope scope_;
  const DocumentTaskScope* previous_;
};

// Opens the ledger row of a document task's generation operation (purpose document generation)
// for the document `task_id`. The generation ledger installs it at start-up; installing answers
// the previous starter. Any thread.
using GenerationOperationStarter = std::function<Result<GenerationOperationOwner>(std::string_view task_id)>;
GenerationOperationStarter install_generation_operation_starter(GenerationOperationStarter starter);

// Inside a running document task: the task's ledger owner, started through the installed
// starter on first use and kept in the task's owner slot (a copy is answered). Outside a document
// task: none. A poisoned slot answers "document_task_registry_unavailable"; a starter failure is
// answered unchanged and leaves the slot empty; with no starter installed,
// "generation_ledger_unavailable".
Result<std::optional<GenerationOperationOwner>> current_document_generation_accounting();

}  // namespace tamrel
