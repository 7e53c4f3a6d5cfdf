// Start-up reconciliation of the library's external files and interrupted background work
// (`recover_external_files`). The steps belong to the subsystems that own the files and the work;
// each registers itself under its fixed rank, and the recovery runs them in rank order: device-
// sync store and its reconciliation, staging settlement, transfer sweep, editor drafts, deletion
// finalisation and purge, managed assets, interrupted deletions, document lifecycle
// normalisation, artifact jobs, generation work, study-target jobs, trash purge, preparations,
// tutor turns. The first failing step ends the run and its error is the answer; with nothing
// registered the recovery succeeds. Start-up calls it in its reconciliation stage; the live
// restore calls the same entry after it activated a restored library.
//
// Register on the wiring thread before start-up runs; running only reads the steps, from any
// thread (the recovery expects no other writer of the files it settles meanwhile).
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "base/command_error.h"
#include "database/database.h"
#include "paths/app_paths.h"

namespace tamrel {

// The ranks, numbered as the steps of the recovery order (the staging settlement covers the
// load of staging rows, the clock reading and the settling of each row).
enum class RecoveryStep : std::uint8_t {
  DeviceSyncStore = 1,
  DeviceSyncReconciliation = 2,
  StagingSettlement = 5,
  TransferSweep = 6,
  EditorDrafts = 7,
  DeletionFinalisation = 8,
  DeletionPurge = 9,
  ManagedAssets = 10,
  InterruptedDeletions = 11,
  DocumentLifecycleNormalisation = 12,
  ArtifactJobs = 13,
  GenerationWork = 14,
  StudyTargetJobs = 15,
  TrashPurge = 16,
  Preparations = 17,
  TutorTurns = 18,
};

using RecoveryStepOperation = std::function<Result<void>(const database::Database& database, const AppPaths& paths)>;

class ExternalFileRecovery {
 public:
  // One operation per rank; registering a rank twice is a wiring mistake and panics.
  void register_step(RecoveryStep step, RecoveryStepOperation operation);

  Result<void> run(const database::Database& database, const AppPaths& paths) const;

 private:
  static constexpr std::size_t kRanks = 19;
  std::array<RecoveryStepOperation, kRanks> steps_{};
};

// The process's recovery, empty until the subsystems register their steps.
ExternalFileRecovery& external_file_recovery();

// Runs the process's recovery.
Result<void> recover_external_files(const database::Database& database, const AppPaths& paths);

}  // namespace tamrel
