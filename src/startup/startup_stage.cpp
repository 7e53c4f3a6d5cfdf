#include "startup/startup_stage.h"

namespace tamrel {

std::string_view startup_stage_name(StartupStage stage) {
  switch (stage) {
    case StartupStage::AppDataDir: return "app_data_dir";
    case StartupStage::ApplicationProfile: return "application_profile";
    case StartupStage::LibraryLock: return "library_lock";
    case StartupStage::AppPaths: return "app_paths";
    case StartupStage::RestoreRecovery: return "restore_recovery";
    case StartupStage::UpgradeRecovery: return "upgrade_recovery";
    case StartupStage::UpgradePreflight: return "upgrade_preflight";
    case StartupStage::UpgradeCandidate: return "upgrade_candidate";
    case StartupStage::DatabaseOpen: return "database_open";
    case StartupStage::UpgradeDatabaseOpen: return "upgrade_database_open";
    case StartupStage::PlatformRuntime: return "platform_runtime";
    case StartupStage::UpgradePlatformRuntime: return "upgrade_platform_runtime";
    case StartupStage::AiRuntime: return "ai_runtime";
    case StartupStage::UpgradeAiRuntime: return "upgrade_ai_runtime";
    case StartupStage::PdfRuntime: return "pdf_runtime";
    case StartupStage::UpgradePdfRuntime: return "upgrade_pdf_runtime";
    case StartupStage::Reconciliation: return "reconciliation";
    case StartupStage::UpgradeReconciliation: return "upgrade_reconciliation";
    case StartupStage::RestoreCommit: return "restore_commit";
    case StartupStage::UpgradeCommit: return "upgrade_commit";
    case StartupStage::StatePublishPaths: return "state_publish_paths";
    case StartupStage::StatePublishPlatform: return "state_publish_platform";
    case StartupStage::StatePublishAi: return "state_publish_ai";
    case StartupStage::StatePublishPdf: return "state_publish_pdf";
    case StartupStage::StatePublishDatabase: return "state_publish_database";
  }
  return "unknown";
}

StartupStage stage_after_upgrade(StartupStage stage, bool upgraded) {
  if (!upgraded) return stage;
  switch (stage) {
    case StartupStage::DatabaseOpen: return StartupStage::UpgradeDatabaseOpen;
    case StartupStage::PlatformRuntime: return StartupStage::UpgradePlatformRuntime;
    case StartupStage::AiRuntime: return StartupStage::UpgradeAiRuntime;
    case StartupStage::PdfRuntime: return StartupStage::UpgradePdfRuntime;
    case StartupStage::Reconciliation: return StartupStage::UpgradeReconciliation;
    default: return stage;
  }
}

std::string startup_stage_error_text(StartupStage stage, std::string_view detail) {
  std::string text(kStartupStagePrefix);
  text += startup_stage_name(stage);
  text += ':';
  text += detail;
  return text;
}

std::string_view already_published_detail(StartupStage publication_stage) {
  switch (publication_stage) {
    case StartupStage::StatePublishPaths: return "Application paths were already initialized.";
    case StartupStage::StatePublishPlatform: return "The platform runtime was already initialized.";
    case StartupStage::StatePublishAi: return "The AI runtime state was already initialized.";
    case StartupStage::StatePublishPdf: return "The PDF renderer state was already initialized.";
    case StartupStage::StatePublishDatabase: return "The database state was already initialized.";
    default: return "The state was already initialized.";
  }
}

StartupFailure split_startup_failure(std::string_view text) {
  constexpr std::size_t kShortestTagged = 21;
  if (text.size() >= kShortestTagged && text.starts_with(kStartupStagePrefix)) {
    const std::string_view rest = text.substr(kStartupStagePrefix.size());
    const std::size_t colon = rest.find(':');
    if (colon != std::string_view::npos) {
      return StartupFailure{std::string(rest.substr(0, colon)), std::string(rest.substr(colon + 1))};
    }
  }
  return StartupFailure{std::nullopt, std::string(text)};
}

}  // namespace tamrel
