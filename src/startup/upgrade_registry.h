// The operations that start-up and its failure report need from the library upgrade, which sits
// above them: recovering an interrupted upgrade (stage `upgrade_recovery`), running an upgrade
// that read-only admission asked for (`upgrade_candidate`), reconciling it once the library is
// open (`upgrade_commit`), reading what an upgrade left for recovery, writing the library build
// record, and the upgrade's progress: the text shown in the window title and sent to the front
// end as "tamrel-library-upgrade-progress", and the start-up worker thread's progress reporter.
//
// The upgrade subsystem fills the process's registry at wiring time. Until it does there is
// nothing to recover and no recovery state, an "upgrade" completes at once and leaves the
// conversion to the library open (which migrates a release library and refuses what it cannot
// convert), the build record is not written (and nothing is logged about it), the two explicit
// recovery operations refuse, and progress goes to the progress slot (upgrade_progress.h).
//
// Fill the registry on the wiring thread before start-up runs; afterwards it is only read, from
// any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "paths/app_paths.h"
#include "platform/shell.h"

namespace tamrel {

// What read-only admission asks the upgrade to do.
struct LibraryUpgradePlan {
  std::string source_lineage;
  std::string target_lineage;  // always "tamrel-release-v1"
  std::int64_t source_version = 0;
  std::int64_t target_version = 0;  // always 26
  friend bool operator==(const LibraryUpgradePlan&, const LibraryUpgradePlan&) = default;
};

// The record of an upgrade that ran in this start-up.
struct CompletedLibraryUpgrade {
  std::string operation_id;
};

// What an interrupted or failed upgrade left for recovery.
struct UpgradeRecoveryStatus {
  std::string operation_id;
  bool checkpoint_retained = false;          // a verified recovery checkpoint is kept
  bool pre_update_library_restored = false;  // the library from before the update is back
  bool unresolved = false;                   // the recovery has not finished
};

struct UpgradeRegistry {
  std::function<std::expected<void, std::string>(const AppPaths& paths)> recover_library_upgrade;
  std::function<std::expected<CompletedLibraryUpgrade, std::string>(
      const AppPaths& paths, std::string_view application_identifier, const LibraryUpgradePlan& plan, Shell& shell)>
      run_library_upgrade;
  std::function<std::expected<void, std::string>(const AppPaths& paths, const CompletedLibraryUpgrade& upgrade)>
      reconcile_completed_upgrade;
  // None when the upgrade left nothing to recover.
  std::function<std::expected<std::optional<UpgradeRecoveryStatus>, std::string>(const AppPaths& paths)>
      read_upgrade_recovery_status;
  std::function<std::expected<void, std::string>(const std::filesystem::path& app_data_dir,
                                                 std::string_view application_identifier, std::string_view lineage,
                                                 std::int64_t schema_version)>
      write_library_build_record;
  // Sets the main window's title to "Tamrel — " + text and records the text as the latest
  // progress.
  std::function<void(Shell& shell, std::string_view text)> emit_library_upgrade_progress;
  std::function<void(Shell& shell, std::string_view text, bool final)> send_upgrade_progress_event;
  // The learner's explicit recovery choices: put the library from before the update back from
  // the recovery checkpoint (each step's text goes to `report`), or record that the update is to
  // be tried again at the next launch.
  std::function<std::expected<void, std::string>(const AppPaths& paths, std::string_view operation_id,
                                                 const std::function<void(std::string_view text)>& report)>
      restore_previous_checkpoint;
  std::function<std::expected<void, std::string>(const AppPaths& paths, std::string_view operation_id)>
      acknowledge_upgrade_recovery;
  // The calling thread's progress reporter.
  std::function<void(Shell& shell)> set_progress_reporter;
  std::function<void()> clear_progress_reporter;
  std::function<void()> finish_progress_report;
};

// The stand-ins used until the upgrade subsystem registers itself.
UpgradeRegistry upgrade_registry_defaults();

// The process's registry, holding the defaults until filled.
UpgradeRegistry& upgrade_registry();

}  // namespace tamrel
