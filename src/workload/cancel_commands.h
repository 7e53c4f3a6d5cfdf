// The bodies of the two control-lane cancel commands. Both check the operation identifier before
// any registry or database is touched, only set the work's cancelled flag (and, for a bundle,
// mark its unfinished jobs cancelled), and answer null without waiting for the work to stop.
// Called on the control command thread; any thread may call them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "base/json/codec.h"
#include "database/database.h"
#include "task_cancellation/task_registries.h"

namespace tamrel {

// cancel_learning_task {operationId}: "invalid_identifier" ("The learning operation identifier
// is invalid.") unless 32 hexadecimal digits; then the learning-operation registry cancels the
// operation (an unknown one changes nothing).
Result<void> cancel_learning_task(std::string_view operation_id,
                                  KeyedScopeRegistry& registry = learning_operation_registry());

// The `input` of cancel_study_target_bundle.
struct CancelStudyTargetBundleInput {
  std::string operation_id;
  friend bool operator==(const CancelStudyTargetBundleInput&, const CancelStudyTargetBundleInput&) = default;
};

constexpr auto describe_json(json::For<CancelStudyTargetBundleInput>) {
  return json::record<CancelStudyTargetBundleInput>(
      "CancelStudyTargetBundleInput", json::required("operationId", &CancelStudyTargetBundleInput::operation_id));
}

// cancel_study_target_bundle: checks the identifier ("The study target operation identifier is
// invalid."), cancels the running operation ("study_target_generation_not_running" when there is
// none, and nothing more is done), reads the clock, then marks the bundle's pending and running
// jobs cancelled (cancel_study_target_jobs).
Result<void> cancel_study_target_bundle(const database::Database& database, const CancelStudyTargetBundleInput& input,
                                        KeyedScopeRegistry& registry = study_target_operation_registry());

// Inside the wrapper: sets every pending or running job of batch `batch_id` to 'canceled' with
// the fixed code and message, `updated_at` and `completed_at` = `now_ms`.
Result<void> cancel_study_target_jobs(const database::Database& database, std::int64_t now_ms,
                                      std::string_view batch_id);

}  // namespace tamrel
