#include "startup/external_file_recovery.h"

#include <fmt/core.h>

#include "logging/panic_hook.h"

namespace tamrel {

void ExternalFileRecovery::register_step(RecoveryStep step, RecoveryStepOperation operation) {
  RecoveryStepOperation& slot = steps_[static_cast<std::size_t>(step)];
  if (slot) panic(fmt::format("start-up recovery step {} was registered twice", static_cast<int>(step)));
  slot = std::move(operation);
}

Result<void> ExternalFileRecovery::run(const database::Database& database, const AppPaths& paths) const {
  for (const RecoveryStepOperation& step : steps_) {
    if (!step) continue;
    if (auto done = step(database, paths); !done) return done;
  }
  return {};
}

ExternalFileRecovery& external_file_recovery() {
  static ExternalFileRecovery recovery;
  return recovery;
}

Result<void> recover_external_files(const database::Database& database, const AppPaths& paths) {
  return external_file_recovery().run(database, paths);
}

}  // namespace tamrel
