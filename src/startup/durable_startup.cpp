#include "startup/durable_startup.h"

#include <fmt/core.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <system_error>
#include <vector>

#include "base/json/codec.h"
#include "database/library_open.h"
#include "database/ownership_lock.h"
#include "ipc/bridge/command_host.h"
#include "logging/diagnostic_event.h"
#include "logging/diagnostic_log.h"
#include "logging/panic_hook.h"
#include "paths/app_paths.h"
#include "startup/build_kind.h"
#include "startup/read_only_admission.h"
#include "startup/startup_failure_report.h"
#include "startup/startup_stage.h"
#include "startup/upgrade_dialog.h"
#include "startup/window_icons.h"

namespace tamrel {
namespace {

constexpr std::string_view kMainWindow = "main";
constexpr std::string_view kStartupTarget = "app.startup";

using StageOutcome = std::expected<void, std::string>;

std::unexpected<std::string> stage_failure(StartupStage stage, std::string_view detail) {
  return std::unexpected(startup_stage_error_text(stage, detail));
}

// Creates `directory` and its missing parents, each private to the user (0700); an existing
// directory is kept as it is.
std::error_code create_private_directories(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> missing;
  std::error_code error;
  for (std::filesystem::path step = directory; !step.empty(); step = step.parent_path()) {
    if (std::filesystem::exists(step, error)) break;
    missing.push_back(step);
    if (step == step.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return {errno, std::generic_category()};
  }
  if (!std::filesystem::is_directory(directory, error)) {
    return error ? error : std::make_error_code(std::errc::not_a_directory);
  }
  return {};
}

void apply_window_icon(Shell& shell) {
  if (!shell.has_window(kMainWindow)) {
    emit_diagnostic_event(DiagnosticLevel::warn, kStartupTarget, "main_window_icon_skipped",
                          "The main window was unavailable while applying the embedded application icon.",
                          json::Value(json::Object{{"window", kMainWindow}}));
    return;
  }
  auto icon = load_window_icon(WindowIconSize::Large1254);
  auto applied = icon ? shell.set_window_icon(kMainWindow, icon->pixels()) : Result<void>(std::unexpected(icon.error()));
  if (!applied) {
    emit_diagnostic_event(DiagnosticLevel::warn, kStartupTarget, "main_window_icon_failed",
                          "The desktop environment rejected the embedded application icon.",
                          json::Value(json::Object{{"window", kMainWindow}, {"error", applied.error().message}}));
    return;
  }
  emit_diagnostic_event(DiagnosticLevel::info, kStartupTarget, "main_window_icon_applied",
                        "The raccoon mascot icon was applied to the main desktop window.",
                        json::Value(json::Object{{"window", kMainWindow}, {"source", "embedded_raccoon_mascot"}}));
}

// Publishes `value` as managed state; a refusal fails with the publication stage.
template <class T>
StageOutcome publish(Shell& shell, std::shared_ptr<T> value, StartupStage stage) {
  if (!publish_managed_state(shell.managed_state(), std::move(value))) {
    return stage_failure(stage, already_published_detail(stage));
  }
  return {};
}

// Removes the start-up worker's progress reporter however the start-up ends.
class ProgressReporterScope {
 public:
  ProgressReporterScope(const UpgradeRegistry& upgrades, Shell& shell) : upgrades_(upgrades) {
    upgrades_.set_progress_reporter(shell);
  }
  ProgressReporterScope(const ProgressReporterScope&) = delete;
  ProgressReporterScope& operator=(const ProgressReporterScope&) = delete;
  ~ProgressReporterScope() { upgrades_.clear_progress_reporter(); }

 private:
  const UpgradeRegistry& upgrades_;
};

json::Value upgrade_plan_fields(const LibraryUpgradePlan& plan) {
  return json::Value(json::Object{{"sourceLineage", plan.source_lineage},
                                  {"targetLineage", plan.target_lineage},
                                  {"sourceVersion", plan.source_version},
                                  {"targetVersion", plan.target_version}});
}

}  // namespace

DurableStartupEnvironment default_durable_startup_environment() {
  return DurableStartupEnvironment{
      .application_identifier = std::string(application_identifier_for(this_build_kind())),
      .build_kind = this_build_kind(),
      .acquire_library_lock = &database::acquire_library_ownership_lock,
      .open_library = [](const std::filesystem::path& path) {
        return database::open_library_database(path, sqlite::ConnectionOrigin::own);
      },
      .make_platform_runtime = &platform::default_desktop_platform_runtime,
      .install_platform_runtime = &platform::install_platform_runtime,
      .build_ai_runtime_state = &build_ai_runtime_state,
      .recovery = &external_file_recovery(),
      .restores = &restore_registry(),
      .upgrades = &upgrade_registry(),
      .pdf = &pdf_renderer_registry(),
  };
}

void apply_profile_title(Shell& shell, ApplicationProfile profile) {
  if (!shell.has_window(kMainWindow)) return;
  const std::string_view title = profile == ApplicationProfile::Development ? "tamrel Dev" : "tamrel";
  if (auto set = shell.set_window_title(kMainWindow, title); !set) {
    emit_diagnostic_event(DiagnosticLevel::warn, kStartupTarget, "application_profile_title_failed",
                          "The desktop environment rejected the application profile title.",
                          json::Value(json::Object{{"profile", application_profile_name(profile)},
                                                   {"error", set.error().message}}));
  }
}

std::expected<void, std::string> run_durable_startup(Shell& shell, const DurableStartupEnvironment& environment) {
  const UpgradeRegistry& upgrades = *environment.upgrades;

  auto data_directory = shell.application_data_directory();
  if (!data_directory) return stage_failure(StartupStage::AppDataDir, data_directory.error().message);

  auto profile = check_application_profile(environment.application_identifier, *data_directory, environment.build_kind);
  if (!profile) return stage_failure(StartupStage::ApplicationProfile, profile.error());
  apply_profile_title(shell, *profile);

  // A first start names a directory that does not exist yet; it is made only now, after the
  // profile check, so that a refused profile creates nothing.
  if (auto created = create_private_directories(*data_directory)) {
    return stage_failure(StartupStage::LibraryLock,
                         fmt::format("Could not create the application data directory: {}. Startup was refused before "
                                     "opening or restoring learner data.",
                                     created.message()));
  }
  if (auto locked = environment.acquire_library_lock(*data_directory); !locked) {
    return stage_failure(StartupStage::LibraryLock, locked.error());
  }
  const std::optional<std::filesystem::path> resource_directory = shell.resource_directory();

  auto paths = resolve_app_paths(*data_directory);
  if (!paths) return stage_failure(StartupStage::AppPaths, paths.error().text());
  init_diagnostics(*data_directory);
  apply_window_icon(shell);

  auto restored = environment.restores->apply_pending_restore(*paths);
  if (!restored) return stage_failure(StartupStage::RestoreRecovery, restored.error());
  if (auto recovered = upgrades.recover_library_upgrade(*paths); !recovered) {
    return stage_failure(StartupStage::UpgradeRecovery, recovered.error());
  }

  ProgressReporterScope progress_reporter(upgrades, shell);

  auto admission = admit_library_read_only(paths->database_path);
  if (!admission) return stage_failure(StartupStage::UpgradePreflight, admission.error());
  std::optional<CompletedLibraryUpgrade> upgrade;
  if (*admission) {
    emit_diagnostic_event(DiagnosticLevel::info, kStartupTarget, "library_upgrade_required",
                          "Read-only admission identified a supported library upgrade.",
                          upgrade_plan_fields(**admission));
    auto upgraded = upgrades.run_library_upgrade(*paths, environment.application_identifier, **admission, shell);
    if (!upgraded) return stage_failure(StartupStage::UpgradeCandidate, upgraded.error());
    upgrade = std::move(*upgraded);
  }
  const auto stage = [upgraded = upgrade.has_value()](StartupStage plain) {
    return stage_after_upgrade(plain, upgraded);
  };

  auto database = environment.open_library(paths->database_path);
  if (!database) return stage_failure(stage(StartupStage::DatabaseOpen), database.error());

  platform::PlatformRuntime runtime = environment.make_platform_runtime(environment.application_identifier);
  if (auto installed = environment.install_platform_runtime(runtime); !installed) {
    return stage_failure(stage(StartupStage::PlatformRuntime), installed.error());
  }

  auto ai_state = environment.build_ai_runtime_state(runtime.credentials);
  if (!ai_state) return stage_failure(stage(StartupStage::AiRuntime), ai_state.error());

  auto pdf_runtime = environment.pdf->bind_pdfium_runtime(resource_directory);
  if (!pdf_runtime) return stage_failure(stage(StartupStage::PdfRuntime), pdf_runtime.error());

  if (auto reconciled = environment.recovery->run(*database, *paths); !reconciled) {
    return stage_failure(stage(StartupStage::Reconciliation), reconciled.error().message);
  }

  if (*restored) {
    if (auto committed = environment.restores->mark_restore_committed(**restored); !committed) {
      return stage_failure(StartupStage::RestoreCommit, committed.error());
    }
  }
  if (upgrade) {
    upgrades.emit_library_upgrade_progress(shell, "Verifying library recovery and startup…");
    if (auto reconciled = upgrades.reconcile_completed_upgrade(*paths, *upgrade); !reconciled) {
      return stage_failure(StartupStage::UpgradeCommit, reconciled.error());
    }
    upgrades.finish_progress_report();
    upgrades.send_upgrade_progress_event(shell, "Library updated; recovery checkpoint retained.", true);
  }

  if (auto recorded = record_release_library_build(*data_directory, environment.application_identifier, upgrades);
      !recorded) {
    emit_diagnostic_event(DiagnosticLevel::warn, "library.upgrade", "library_build_receipt_unavailable",
                          "The library opened, but its nonsecret build receipt could not be recorded.",
                          json::Value(json::Object{{"error", recorded.error()}}));
  }
  apply_profile_title(shell, *profile);

  if (auto done = publish(shell, std::make_shared<AppPaths>(clone_app_paths(*paths)), StartupStage::StatePublishPaths);
      !done) {
    return done;
  }
  if (auto done = publish(shell, std::make_shared<platform::PlatformRuntime>(runtime), StartupStage::StatePublishPlatform);
      !done) {
    return done;
  }
  if (auto done = publish(shell, std::make_shared<AiRuntimeState>(std::move(*ai_state)), StartupStage::StatePublishAi);
      !done) {
    return done;
  }
  const PdfBackendIdentities identities = environment.pdf->pdf_backend_identities(*pdf_runtime);
  if (auto done = publish(shell, std::make_shared<PdfRenderRuntime>(std::move(*pdf_runtime)), StartupStage::StatePublishPdf);
      !done) {
    return done;
  }

  if (runtime.lifecycle) {
    const LifecycleSnapshot foreground = runtime.lifecycle->record_lifecycle_phase(LifecyclePhase::Foreground);
    (void)shell.emit_event(kLifecycleEventName, json::encode(foreground));
  }

  emit_diagnostic_event(DiagnosticLevel::info, kStartupTarget, "application_started",
                        "tamrel completed durable startup and reconciliation.",
                        json::Value(json::Object{{"databaseFile", "library.sqlite3"},
                                                 {"assetReconciliation", "complete"},
                                                 {"documentReconciliation", "complete"},
                                                 {"documentArtifactReconciliation", "complete"},
                                                 {"aiGateway", "ready"},
                                                 {"pdfExtraction", identities.extraction},
                                                 {"pdfRenderer", identities.renderer}}));
  flush_diagnostic_log(std::chrono::milliseconds(500));

  return publish(shell, std::make_shared<database::Database>(std::move(*database)), StartupStage::StatePublishDatabase);
}

std::shared_future<StartupOutcome> setup_application(Shell& shell, TaskRuntime& runtime,
                                                     DurableStartupEnvironment environment) {
  install_upgrade_progress_replay(shell);
  auto finished = std::make_shared<std::promise<StartupOutcome>>();
  std::shared_future<StartupOutcome> outcome = finished->get_future().share();
  const auto report = [&shell, finished](const std::string& failure_text) {
    report_startup_failure(shell, failure_text, upgrade_registry());
    finished->set_value(StartupOutcome::Failed);
  };
  auto environment_shared = std::make_shared<const DurableStartupEnvironment>(std::move(environment));
  const bool started = runtime.asynchronous_commands().spawn([&shell, &runtime, environment_shared, finished, report] {
    auto worker_result = std::make_shared<std::promise<std::expected<void, std::string>>>();
    auto worker_done = worker_result->get_future();
    const bool handed = runtime.blocking().spawn([&shell, environment_shared, worker_result] {
      try {
        worker_result->set_value(run_durable_startup(shell, *environment_shared));
      } catch (const std::exception& failure) {
        log_panic();
        worker_result->set_value(std::unexpected(std::string("startup worker panicked: ") + failure.what()));
      } catch (...) {
        log_panic();
        worker_result->set_value(std::unexpected(std::string("startup worker panicked")));
      }
    });
    if (!handed) {
      report("The start-up worker could not be started.");
      return;
    }
    auto result = worker_done.get();
    if (!result) {
      report(result.error());
      return;
    }
    finished->set_value(StartupOutcome::Started);
  });
  if (!started) report("The start-up task could not be started.");
  return outcome;
}

}  // namespace tamrel
