#include "workload/cancel_commands.h"

#include "database/identifiers.h"
#include "database/sqlite_error_mapping.h"
#include "platform/wall_clock.h"

namespace tamrel {

Result<void> cancel_learning_task(std::string_view operation_id, KeyedScopeRegistry& registry) {
  if (auto valid = database::validate_identifier(operation_id, "learning operation"); !valid) return valid;
  return cancel_learning_operation(operation_id, registry);
}

Result<void> cancel_study_target_bundle(const database::Database& database, const CancelStudyTargetBundleInput& input,
                                        KeyedScopeRegistry& registry) {
  if (auto valid = database::validate_identifier(input.operation_id, "study target operation"); !valid) return valid;
  if (auto cancelled = cancel_study_target_operation(input.operation_id, registry); !cancelled) return cancelled;
  auto now = platform::current_unix_ms();
  if (!now) return std::unexpected(std::move(now.error()));
  return cancel_study_target_jobs(database, *now, input.operation_id);
}

Result<void> cancel_study_target_jobs(const database::Database& database, std::int64_t now_ms,
                                      std::string_view batch_id) {
  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<void> {
    auto statement = connection.prepare(
        "UPDATE study_target_artifact_jobs SET state='canceled', "
        "safe_error_code='study_target_generation_canceled', safe_error_message='Collection "
        "study-material generation was stopped. Completed checkpoints remain reusable.', "
        "updated_at=?1,completed_at=?1 WHERE batch_id=?2 AND state IN('pending','running')");
    if (!statement) return std::unexpected(database::database_error(statement.error()));
    if (auto bound = statement->bind_all(now_ms, batch_id); !bound) {
      return std::unexpected(database::database_error(bound.error()));
    }
    if (auto changed = statement->execute(); !changed) {
      return std::unexpected(database::database_error(changed.error()));
    }
    return {};
  });
}

}  // namespace tamrel
