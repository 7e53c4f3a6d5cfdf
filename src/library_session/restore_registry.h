// The restore operations that start-up and the library session need from the backup-and-restore
// subsystem, which sits above both: finishing a pending or interrupted restore at start-up
// (stage `restore_recovery`), marking a restored library's activation committed (stage
// `restore_commit`), and reading the receipt of the last completed restore
// ("library-last-restore.json", shown by `get_library_session` as `lastRestore`). That subsystem
// fills the process's registry at wiring time; until it does, nothing is pending, nothing is
// committed and there is no receipt.
//
// Fill the registry on the wiring thread before start-up runs; afterwards it is only read, from
// any thread.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "paths/app_paths.h"
#include "startup/live_restore_result.h"

namespace tamrel {

inline constexpr std::string_view kLastRestoreReceiptFileName = "library-last-restore.json";

// A restored library that became active at start-up and still has to be marked committed.
struct RestoreActivation {
  std::string operation_id;
};

struct RestoreRegistry {
  // Nothing (no restore pending), the activation to commit later, or the failure's text.
  std::function<std::expected<std::optional<RestoreActivation>, std::string>(const AppPaths& paths)>
      apply_pending_restore;
  std::function<std::expected<void, std::string>(const RestoreActivation& activation)> mark_restore_committed;
  // The last completed restore, or none when the receipt file is absent; an unreadable receipt
  // is kept and answered as "library_recovery_required".
  std::function<Result<std::optional<LiveRestoreResult>>(const std::filesystem::path& app_data_dir)>
      read_restore_receipt;
};

// The stand-ins used until the restore subsystem registers itself.
RestoreRegistry restore_registry_defaults();

// The process's registry, holding the defaults until filled.
RestoreRegistry& restore_registry();

}  // namespace tamrel
