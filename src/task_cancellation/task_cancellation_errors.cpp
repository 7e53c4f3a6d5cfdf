#include "task_cancellation/task_cancellation_errors.h"

namespace tamrel::task_errors {

CommandError document_task_registry_unavailable() {
  return {"document_task_registry_unavailable",
          "The document task registry is unavailable. Restart tamrel and try again."};
}

CommandError document_generation_already_running() {
  return {"document_generation_already_running", "Flashcard generation is already running for this PDF."};
}

CommandError document_generation_not_running() {
  return {"document_generation_not_running",
          "There is no active flashcard-generation request for this PDF."};
}

CommandError learning_operation_registry_unavailable() {
  return {"learning_task_registry_unavailable",
          "Learning task state is unavailable. Restart tamrel before trying again."};
}

CommandError study_target_registry_unavailable() {
  return {"study_target_generation_registry_unavailable",
          "The collection generation registry is unavailable. Restart Tamrel and try again."};
}

CommandError study_target_generation_not_running() {
  return {"study_target_generation_not_running",
          "That collection study-material operation is no longer running."};
}

CommandError generation_ledger_unavailable() {
  return {"generation_ledger_unavailable",
          "The generation ledger is not available in this build yet. No request was sent."};
}

}  // namespace tamrel::task_errors
