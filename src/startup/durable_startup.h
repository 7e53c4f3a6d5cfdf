// The durable start-up: what turns a freshly launched process into a running back end. It runs
// once per process as a fixed sequence of named stages (startup_stage.h): the data directory and
// the profile check, the ownership lock, the application paths, the recovery of an interrupted
// restore or upgrade, read-only admission and, when it asks, the library upgrade, the library
// open, the platform, AI and PDF runtimes, reconciliation, the restore and upgrade commits, and
// only then the publication of the managed state in the order AppPaths, PlatformRuntime,
// AiRuntimeState, PdfRenderRuntime, and Database last, after "application_started" was logged
// and flushed. The first failing stage stops everything; its text goes to the failure report.
//
// setup_application is the shell's setup hook: it returns at once, and the start-up runs on one
// worker of the blocking pool, waited for by a task of the asynchronous pool, so the
// user-interface thread never waits for the library. Window title and icon are handed to the
// shell, which applies them on its user-interface thread. Managed state is published only from
// the start-up's worker.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "base/task_runtime.h"
#include "database/database.h"
#include "library_session/restore_registry.h"
#include "platform/application_profile.h"
#include "platform/platform_runtime.h"
#include "platform/shell.h"
#include "startup/ai_runtime_state.h"
#include "startup/external_file_recovery.h"
#include "startup/pdf_render_registry.h"
#include "startup/upgrade_registry.h"

namespace tamrel {

// Everything the start-up takes from outside its stages. default_durable_startup_environment()
// is the program's; tests and --fake-platform replace members.
struct DurableStartupEnvironment {
  std::string application_identifier;
  BuildKind build_kind = BuildKind::Release;
  std::function<std::expected<void, std::string>(const std::filesystem::path& data_directory)> acquire_library_lock;
  std::function<std::expected<database::Database, std::string>(const std::filesystem::path& database_path)>
      open_library;
  std::function<platform::PlatformRuntime(std::string_view application_identifier)> make_platform_runtime;
  std::function<std::expected<void, std::string>(platform::PlatformRuntime runtime)> install_platform_runtime;
  std::function<std::expected<AiRuntimeState, std::string>(std::shared_ptr<platform::SecureCredentialStore>)>
      build_ai_runtime_state;
  const ExternalFileRecovery* recovery = nullptr;
  const RestoreRegistry* restores = nullptr;
  const UpgradeRegistry* upgrades = nullptr;
  const PdfRendererRegistry* pdf = nullptr;
};

// This build's identifier and kind, the real ownership lock and library open, the desktop
// platform runtime installed into the process slot, and the process's registries.
DurableStartupEnvironment default_durable_startup_environment();

// Success, or the stage error text of the first failing stage.
std::expected<void, std::string> run_durable_startup(Shell& shell, const DurableStartupEnvironment& environment);

// Sets the main window's title to "tamrel" (production) or "tamrel Dev" (development) when the
// window exists; a refusal is only logged.
void apply_profile_title(Shell& shell, ApplicationProfile profile);

enum class StartupOutcome { Started, Failed };

// Installs the upgrade progress replay and starts the start-up task; returns at once. The future
// is ready once the start-up succeeded, or once its failure has been handed to the failure
// report (whose dialogs may still be open). An exception escaping the start-up is logged as a
// panic and reported as "startup worker panicked: " and its description.
std::shared_future<StartupOutcome> setup_application(Shell& shell, TaskRuntime& runtime,
                                                     DurableStartupEnvironment environment);

}  // namespace tamrel
