// The named stages of the durable start-up and the text a failed stage becomes:
// "TAMREL_STARTUP_STAGE:" + stage name + ":" + detail. Five stages have an `upgrade_` twin that
// replaces them once a library upgrade ran earlier in the same start-up. The failure report
// splits the text again (split_startup_failure). Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamrel {

enum class StartupStage : std::uint8_t {
  AppDataDir,
  ApplicationProfile,
  LibraryLock,
  AppPaths,
  RestoreRecovery,
  UpgradeRecovery,
  UpgradePreflight,
  UpgradeCandidate,
  DatabaseOpen,
  UpgradeDatabaseOpen,
  PlatformRuntime,
  UpgradePlatformRuntime,
  AiRuntime,
  UpgradeAiRuntime,
  PdfRuntime,
  UpgradePdfRuntime,
  Reconciliation,
  UpgradeReconciliation,
  RestoreCommit,
  UpgradeCommit,
  StatePublishPaths,
  StatePublishPlatform,
  StatePublishAi,
  StatePublishPdf,
  StatePublishDatabase,
};

inline constexpr std::string_view kStartupStagePrefix = "TAMREL_STARTUP_STAGE:";

// The lower snake-case name, e.g. "upgrade_pdf_runtime".
std::string_view startup_stage_name(StartupStage stage);

// `stage` itself, or its `upgrade_` twin when `upgraded` and it has one.
StartupStage stage_after_upgrade(StartupStage stage, bool upgraded);

// "TAMREL_STARTUP_STAGE:" + name + ":" + detail.
std::string startup_stage_error_text(StartupStage stage, std::string_view detail);

// The fixed detail of a publication stage ("Application paths were already initialized." …).
std::string_view already_published_detail(StartupStage publication_stage);

// A failure text taken apart. Tagged: at least 21 bytes, the prefix, and a ":" in the rest,
// which separates stage from detail. Anything else is untagged: no stage, the whole text is the
// detail.
struct StartupFailure {
  std::optional<std::string> stage;
  std::string detail;
  friend bool operator==(const StartupFailure&, const StartupFailure&) = default;
};

StartupFailure split_startup_failure(std::string_view text);

}  // namespace tamrel
