#include "startup/upgrade_registry.h"

#include "startup/upgrade_progress.h"

namespace tamrel {
namespace {

constexpr std::string_view kRecoveryUnavailable = "The library upgrade recovery is not available in this build.";

}  // namespace

UpgradeRegistry upgrade_registry_defaults() {
  using Outcome = std::expected<void, std::string>;
  return UpgradeRegistry{
      .recover_library_upgrade = [](const AppPaths&) -> Outcome { return {}; },
      .run_library_upgrade = [](const AppPaths&, std::string_view, const LibraryUpgradePlan&,
                                Shell&) -> std::expected<CompletedLibraryUpgrade, std::string> {
        // No separate upgrade yet: the library open brings a release library to the current
        // schema itself and refuses what it cannot convert.
        return CompletedLibraryUpgrade{};
      },
      .reconcile_completed_upgrade = [](const AppPaths&, const CompletedLibraryUpgrade&) -> Outcome { return {}; },
      .read_upgrade_recovery_status =
          [](const AppPaths&) -> std::expected<std::optional<UpgradeRecoveryStatus>, std::string> {
        return std::nullopt;
      },
      .write_library_build_record = [](const std::filesystem::path&, std::string_view, std::string_view,
                                       std::int64_t) -> Outcome { return {}; },
      .emit_library_upgrade_progress = &emit_library_upgrade_progress,
      .send_upgrade_progress_event = &send_upgrade_progress_event,
      .restore_previous_checkpoint = [](const AppPaths&, std::string_view,
                                        const std::function<void(std::string_view)>&) -> Outcome {
        return std::unexpected(std::string(kRecoveryUnavailable));
      },
      .acknowledge_upgrade_recovery = [](const AppPaths&, std::string_view) -> Outcome {
        return std::unexpected(std::string(kRecoveryUnavailable));
      },
      .set_progress_reporter = [](Shell&) {},
      .clear_progress_reporter = [] {},
      .finish_progress_report = [] {},
  };
}

UpgradeRegistry& upgrade_registry() {
  static UpgradeRegistry registry = upgrade_registry_defaults();
  return registry;
}

}  // namespace tamrel
