#include "ai/generation/ledger_startup/generation_ledger_startup.h"

#include <optional>

#include "ai/generation/generation_operation.h"
#include "task_cancellation/document_task_scope.h"

namespace tamrel {

void install_document_generation_operation_starter(const database::Database& database) {
  install_generation_operation_starter([database](std::string_view task_id) -> Result<GenerationOperationOwner> {
    auto operation =
        ai::start_generation_operation(database, std::nullopt, task_id, std::nullopt, "document_generation");
    if (!operation) return std::unexpected(std::move(operation.error()));
    // The task's owner slot finishes the row from here on.
    ai::GenerationScope scope = operation->hand_over();
    return GenerationOperationOwner{std::move(scope.operation_id), std::move(scope.database)};
  });
}

void register_generation_ledger_recovery_step(ExternalFileRecovery& recovery) {
  recovery.register_step(RecoveryStep::GenerationWork,
                         [](const database::Database& database, const AppPaths&) -> Result<void> {
                           if (auto swept = ai::reconcile_interrupted_generation_work(database); !swept) return swept;
                           install_document_generation_operation_starter(database);
                           return {};
                         });
}

}  // namespace tamrel
