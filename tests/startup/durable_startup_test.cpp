// The durable start-up with a fake in every registry: which failing step stops it under which
// stage text, the upgrade twins, the commit order, the publication order, the window, the
// progress reporter, and a panic inside the start-up worker.
#include "startup/durable_startup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "base/json/json.h"
#include "diagnostic_log_capture.h"
#include "library_fixtures.h"
#include "platform/headless_shell.h"
#include "startup/startup_stage.h"

namespace tamrel {
namespace {

constexpr std::string_view kIdentifier = "io.vantor.kelbrand.tamrel.dev";

// A shell that cannot name the application data directory; everything else is HeadlessShell's.
class ShellWithoutDataDirectory final : public Shell {
 public:
  explicit ShellWithoutDataDirectory(HeadlessShell& inner) : inner_(inner) {}
  Result<std::filesystem::path> application_data_directory() const override {
    return fail("app_data_dir_unavailable", "Neither XDG_DATA_HOME nor HOME names an absolute folder.");
  }
  std::optional<std::filesystem::path> resource_directory() const override { return inner_.resource_directory(); }
  bool has_window(std::string_view label) const override { return inner_.has_window(label); }
  Result<void> set_window_title(std::string_view l, std::string_view t) override { return inner_.set_window_title(l, t); }
  Result<void> set_window_icon(std::string_view l, RgbaPixels i) override { return inner_.set_window_icon(l, i); }
  Result<void> hide_window(std::string_view l) override { return inner_.hide_window(l); }
  Result<void> show_window(std::string_view l) override { return inner_.show_window(l); }
  Result<void> destroy_window(std::string_view l) override { return inner_.destroy_window(l); }
  void set_close_request_handler(std::function<CloseRequestAnswer(std::string_view)> h) override {
    inner_.set_close_request_handler(std::move(h));
  }
  Result<void> emit_event(std::string_view n, std::string_view p) override { return inner_.emit_event(n, p); }
  FrontendListenerId listen_frontend_event(std::string n, FrontendEventHandler h) override {
    return inner_.listen_frontend_event(std::move(n), std::move(h));
  }
  void unlisten_frontend_event(FrontendListenerId id) override { inner_.unlisten_frontend_event(id); }
  void show_message_dialog(MessageDialog d, std::function<void(DialogAnswer)> a) override {
    inner_.show_message_dialog(std::move(d), std::move(a));
  }
  Result<void> post_to_ui_thread(std::function<void()> t) override { return inner_.post_to_ui_thread(std::move(t)); }
  void exit_process(int status) override { inner_.exit_process(status); }
  ManagedStateRegistry& managed_state() override { return inner_.managed_state(); }
  Result<void> open_url(std::string_view u, std::optional<std::string_view> p) override { return inner_.open_url(u, p); }
  Result<void> reveal_path(const std::filesystem::path& p) override { return inner_.reveal_path(p); }

 private:
  HeadlessShell& inner_;
};

// One start-up's world: a data directory, a shell, local registries that record what ran, and a
// platform runtime slot of its own.
class StartupWorld {
 public:
  explicit StartupWorld(bool with_main_window = true)
      : shell_(HeadlessShellOptions{.data_directory = data_dir_,
                                    .with_main_window = with_main_window,
                                    .event_sink = [this](std::string_view name, std::string_view payload) {
                                      if (on_event) on_event(name, payload);
                                    }}) {
    environment_ = default_durable_startup_environment();
    environment_.application_identifier = std::string(kIdentifier);
    environment_.build_kind = BuildKind::Development;
    environment_.acquire_library_lock = [](const std::filesystem::path&) -> std::expected<void, std::string> {
      return {};
    };
    environment_.make_platform_runtime = [](std::string_view identifier) {
      return platform::fake_platform_runtime(identifier, 1'700'000'000'000);
    };
    environment_.install_platform_runtime = [this](platform::PlatformRuntime runtime) {
      return slot_.install(std::move(runtime));
    };
    upgrades_.set_progress_reporter = [this](Shell&) { calls.push_back("set_progress_reporter"); };
    upgrades_.clear_progress_reporter = [this] { calls.push_back("clear_progress_reporter"); };
    upgrades_.finish_progress_report = [this] { calls.push_back("finish_progress_report"); };
    upgrades_.emit_library_upgrade_progress = [this](Shell&, std::string_view text) {
      calls.push_back("progress " + std::string(text));
    };
    upgrades_.send_upgrade_progress_event = [this](Shell&, std::string_view text, bool final) {
      calls.push_back("event " + std::string(text) + (final ? " (final)" : ""));
    };
    upgrades_.run_library_upgrade = [this](const AppPaths&, std::string_view, const LibraryUpgradePlan& plan,
                                           Shell&) -> std::expected<CompletedLibraryUpgrade, std::string> {
      calls.push_back("upgrade from " + std::to_string(plan.source_version));
      return CompletedLibraryUpgrade{"upgrade-1"};
    };
    upgrades_.reconcile_completed_upgrade = [this](const AppPaths&, const CompletedLibraryUpgrade& upgrade)
        -> std::expected<void, std::string> {
      calls.push_back("upgrade_commit " + upgrade.operation_id);
      return {};
    };
    recovery_.register_step(RecoveryStep::TransferSweep, [this](const database::Database&, const AppPaths&) {
      calls.push_back("reconciliation");
      return Result<void>();
    });
    environment_.recovery = &recovery_;
    environment_.restores = &restores_;
    environment_.upgrades = &upgrades_;
    environment_.pdf = &pdf_;
  }

  std::expected<void, std::string> run() { return run_durable_startup(shell_, environment_); }

  // A release library at schema 25, so that admission asks for an upgrade.
  void older_library() {
    std::filesystem::create_directories(data_dir_);
    testing::release_library_at(data_dir_ / "library.sqlite3", 25);
  }
  void restore_to_commit() {
    restores_.apply_pending_restore = [](const AppPaths&) -> std::expected<std::optional<RestoreActivation>, std::string> {
      return RestoreActivation{"restore-1"};
    };
    restores_.mark_restore_committed = [this](const RestoreActivation& activation) -> std::expected<void, std::string> {
      calls.push_back("restore_commit " + activation.operation_id);
      return {};
    };
  }
  long count(std::string_view call) const { return std::count(calls.begin(), calls.end(), call); }

  // Starts the process log in a directory of its own before any start-up could start it in a
  // data directory that goes away with its test.
  testing::DiagnosticLogCapture log_started_first_;
  testing::TemporaryDirectory scratch_;
  std::filesystem::path data_dir_ = scratch_ / "io.vantor.kelbrand.tamrel.dev";
  // Receives the events the start-up emits, on the start-up's thread.
  std::function<void(std::string_view name, std::string_view payload)> on_event;
  HeadlessShell shell_;
  DurableStartupEnvironment environment_;
  platform::PlatformRuntimeSlot slot_;
  ExternalFileRecovery recovery_;
  RestoreRegistry restores_ = restore_registry_defaults();
  UpgradeRegistry upgrades_ = upgrade_registry_defaults();
  PdfRendererRegistry pdf_ = pdf_renderer_registry_defaults();
  std::vector<std::string> calls;
};

std::expected<void, std::string> failing(std::string text) { return std::unexpected(std::move(text)); }

TEST(DurableStartup, EachFailingStepStopsUnderItsStage) {
  struct Case {
    const char* name;
    std::function<void(StartupWorld&)> arrange;
    std::string expected;
  };
  const auto pre_publish = [](auto value) {
    return [value](StartupWorld& world) { ASSERT_TRUE(world.shell_.managed_state().publish(value).has_value()); };
  };
  const Case cases[] = {
      {"profile", [](StartupWorld& w) { w.environment_.application_identifier = "io.vantor.kelbrand.tamrel"; },
       "TAMREL_STARTUP_STAGE:application_profile:A desktop debug/development build resolved the production Tamrel "
       "identifier. Startup was refused before opening the learner library. Use the maintained development wrapper "
       "so the build uses io.vantor.kelbrand.tamrel.dev."},
      {"lock",
       [](StartupWorld& w) {
         w.environment_.acquire_library_lock = [](const std::filesystem::path&) {
           return failing("TAMREL_LIBRARY_IN_USE: Another Tamrel process is using this library.");
         };
       },
       "TAMREL_STARTUP_STAGE:library_lock:TAMREL_LIBRARY_IN_USE: Another Tamrel process is using this library."},
      {"restore recovery",
       [](StartupWorld& w) {
         w.restores_.apply_pending_restore = [](const AppPaths&)
             -> std::expected<std::optional<RestoreActivation>, std::string> { return std::unexpected("journal"); };
       },
       "TAMREL_STARTUP_STAGE:restore_recovery:journal"},
      {"upgrade recovery",
       [](StartupWorld& w) { w.upgrades_.recover_library_upgrade = [](const AppPaths&) { return failing("intent"); }; },
       "TAMREL_STARTUP_STAGE:upgrade_recovery:intent"},
      {"preflight",
       [](StartupWorld& w) {
         std::filesystem::create_directories(w.data_dir_);
         std::ofstream(w.data_dir_ / "library.sqlite3-wal") << "x";
       },
       "TAMREL_STARTUP_STAGE:upgrade_preflight:The library database is missing but its journal exists. Preserve the "
       "recovery files."},
      {"candidate",
       [](StartupWorld& w) {
         w.older_library();
         w.upgrades_.run_library_upgrade = [](const AppPaths&, std::string_view, const LibraryUpgradePlan&, Shell&)
             -> std::expected<CompletedLibraryUpgrade, std::string> { return std::unexpected("no space"); };
       },
       "TAMREL_STARTUP_STAGE:upgrade_candidate:no space"},
      {"database open",
       [](StartupWorld& w) {
         w.environment_.open_library = [](const std::filesystem::path&)
             -> std::expected<database::Database, std::string> { return std::unexpected("locked"); };
       },
       "TAMREL_STARTUP_STAGE:database_open:locked"},
      {"upgraded database open",
       [](StartupWorld& w) {
         w.older_library();
         w.environment_.open_library = [](const std::filesystem::path&)
             -> std::expected<database::Database, std::string> { return std::unexpected("locked"); };
       },
       "TAMREL_STARTUP_STAGE:upgrade_database_open:locked"},
      {"platform runtime", [](StartupWorld& w) { w.slot_.damage_for_testing(); },
       "TAMREL_STARTUP_STAGE:platform_runtime:The platform runtime lock is unavailable."},
      {"ai runtime",
       [](StartupWorld& w) {
         w.environment_.build_ai_runtime_state = [](std::shared_ptr<platform::SecureCredentialStore>)
             -> std::expected<AiRuntimeState, std::string> {
           return std::unexpected("Could not initialize the AI HTTP client: Failed initialization");
         };
       },
       "TAMREL_STARTUP_STAGE:ai_runtime:Could not initialize the AI HTTP client: Failed initialization"},
      {"upgraded pdf runtime",
       [](StartupWorld& w) {
         w.older_library();
         w.pdf_.bind_pdfium_runtime = [](const std::optional<std::filesystem::path>&)
             -> std::expected<PdfRenderRuntime, std::string> { return std::unexpected("renderer missing"); };
       },
       "TAMREL_STARTUP_STAGE:upgrade_pdf_runtime:renderer missing"},
      {"pdf runtime",
       [](StartupWorld& w) {
         w.pdf_.bind_pdfium_runtime = [](const std::optional<std::filesystem::path>&)
             -> std::expected<PdfRenderRuntime, std::string> { return std::unexpected("renderer missing"); };
       },
       "TAMREL_STARTUP_STAGE:pdf_runtime:renderer missing"},
      {"reconciliation",
       [](StartupWorld& w) {
         w.recovery_.register_step(RecoveryStep::TrashPurge, [](const database::Database&, const AppPaths&) {
           return Result<void>(fail("file_error", "The file operation failed. See the tamrel diagnostic log for details."));
         });
       },
       "TAMREL_STARTUP_STAGE:reconciliation:The file operation failed. See the tamrel diagnostic log for details."},
      {"restore commit",
       [](StartupWorld& w) {
         w.restore_to_commit();
         w.restores_.mark_restore_committed = [](const RestoreActivation&) { return failing("marker"); };
       },
       "TAMREL_STARTUP_STAGE:restore_commit:marker"},
      {"upgrade commit",
       [](StartupWorld& w) {
         w.older_library();
         w.upgrades_.reconcile_completed_upgrade = [](const AppPaths&, const CompletedLibraryUpgrade&) {
           return failing("proof");
         };
       },
       "TAMREL_STARTUP_STAGE:upgrade_commit:proof"},
      {"paths published", pre_publish(app_paths_for("/elsewhere")),
       "TAMREL_STARTUP_STAGE:state_publish_paths:Application paths were already initialized."},
      {"platform published", pre_publish(platform::PlatformRuntime{}),
       "TAMREL_STARTUP_STAGE:state_publish_platform:The platform runtime was already initialized."},
      {"ai published", pre_publish(AiRuntimeState{}),
       "TAMREL_STARTUP_STAGE:state_publish_ai:The AI runtime state was already initialized."},
      {"pdf published", pre_publish(PdfRenderRuntime{}),
       "TAMREL_STARTUP_STAGE:state_publish_pdf:The PDF renderer state was already initialized."},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    StartupWorld world;
    each.arrange(world);
    EXPECT_EQ(world.run(), failing(each.expected));
    EXPECT_EQ(world.count("set_progress_reporter"), world.count("clear_progress_reporter"));
    EXPECT_FALSE(world.shell_.managed_state().is_published<database::Database>());
  }

  HeadlessShell inner(HeadlessShellOptions{});
  ShellWithoutDataDirectory shell(inner);
  StartupWorld world;
  EXPECT_EQ(run_durable_startup(shell, world.environment_),
            failing("TAMREL_STARTUP_STAGE:app_data_dir:Neither XDG_DATA_HOME nor HOME names an absolute folder."));

  StartupWorld documents_file;
  std::filesystem::create_directories(documents_file.data_dir_);
  std::ofstream(documents_file.data_dir_ / "documents") << "x";
  const auto paths_failure = documents_file.run();
  ASSERT_FALSE(paths_failure.has_value());
  EXPECT_TRUE(paths_failure.error().starts_with("TAMREL_STARTUP_STAGE:app_paths:Could not create the directory "));
  EXPECT_TRUE(std::filesystem::is_directory(documents_file.data_dir_ / "assets" / "quarantine"));
}

TEST(DurableStartup, ARestoreAndAnUpgradeCommitAfterReconciliationRestoreFirst) {
  testing::DiagnosticLogCapture log;
  StartupWorld world;
  world.older_library();
  world.restore_to_commit();
  ASSERT_TRUE(world.run().has_value());
  const std::vector<std::string> expected = {"set_progress_reporter",
                                             "upgrade from 25",
                                             "reconciliation",
                                             "restore_commit restore-1",
                                             "progress Verifying library recovery and startup…",
                                             "upgrade_commit upgrade-1",
                                             "finish_progress_report",
                                             "event Library updated; recovery checkpoint retained. (final)",
                                             "clear_progress_reporter"};
  EXPECT_EQ(world.calls, expected);
  const auto required = log.events("library_upgrade_required");
  ASSERT_EQ(required.size(), 1U);
  EXPECT_EQ(json::write(*required[0].find("fields")),
            R"({"sourceLineage":"tamrel-release-v1","targetLineage":"tamrel-release-v1","sourceVersion":25,"targetVersion":26})");
}

TEST(DurableStartup, StatePublishesInOrderWithTheDatabaseAfterTheStartedLine) {
  testing::DiagnosticLogCapture log;
  StartupWorld world;
  std::vector<std::string> published_at_lifecycle;
  // The lifecycle event is emitted after the four runtimes are published and before the log
  // line and the Database.
  world.on_event = [&](std::string_view name, std::string_view payload) {
    EXPECT_EQ(name, "tamrel-lifecycle");
    EXPECT_EQ(payload, R"({"schemaVersion":1,"sequence":1,"phase":"foreground","observedAtUtcMillis":1700000000000})");
    ManagedStateRegistry& states = world.shell_.managed_state();
    if (states.is_published<AppPaths>()) published_at_lifecycle.push_back("AppPaths");
    if (states.is_published<platform::PlatformRuntime>()) published_at_lifecycle.push_back("PlatformRuntime");
    if (states.is_published<AiRuntimeState>()) published_at_lifecycle.push_back("AiRuntimeState");
    if (states.is_published<PdfRenderRuntime>()) published_at_lifecycle.push_back("PdfRenderRuntime");
    if (states.is_published<database::Database>()) published_at_lifecycle.push_back("Database");
    EXPECT_TRUE(log.events("application_started").empty());
  };
  ASSERT_TRUE(world.run().has_value());
  EXPECT_EQ(published_at_lifecycle,
            (std::vector<std::string>{"AppPaths", "PlatformRuntime", "AiRuntimeState", "PdfRenderRuntime"}));
  EXPECT_TRUE(world.shell_.managed_state().is_published<database::Database>());
  const auto started = log.events("application_started");
  ASSERT_EQ(started.size(), 1U);
  EXPECT_EQ(json::write(*started[0].find("fields")),
            R"({"databaseFile":"library.sqlite3","assetReconciliation":"complete","documentReconciliation":"complete",)"
            R"("documentArtifactReconciliation":"complete","aiGateway":"ready",)"
            R"("pdfExtraction":"native-pdf-extraction-unavailable","pdfRenderer":"pdf-renderer-unbound"})");
  EXPECT_EQ(world.count("set_progress_reporter"), 1);
  EXPECT_EQ(world.calls.back(), "clear_progress_reporter");

  // With the Database already there, the start-up had logged its line before it was refused.
  testing::DiagnosticLogCapture second_log;
  StartupWorld again;
  auto connection = sqlite::open_in_memory_connection();
  ASSERT_TRUE(again.shell_.managed_state().publish(database::Database(std::move(*connection))).has_value());
  EXPECT_EQ(again.run(), failing("TAMREL_STARTUP_STAGE:state_publish_database:The database state was already "
                                 "initialized."));
  EXPECT_EQ(second_log.events("application_started").size(), 1U);
}

TEST(DurableStartup, TheWindowGetsTitleAndIconOnlyWhenItExists) {
  testing::DiagnosticLogCapture log;
  StartupWorld without(false);
  ASSERT_TRUE(without.run().has_value());
  EXPECT_EQ(log.events("main_window_icon_skipped").size(), 1U);
  EXPECT_TRUE(log.events("main_window_icon_applied").empty());

  testing::DiagnosticLogCapture second_log;
  StartupWorld with(true);
  ASSERT_TRUE(with.run().has_value());
  with.shell_.wait_until_idle();
  const HeadlessWindowState window = *with.shell_.window("main");
  EXPECT_EQ(window.title, "tamrel Dev");
  EXPECT_EQ(window.icon_width, 1254U);
  EXPECT_EQ(window.icon_height, 1254U);
  EXPECT_EQ(window.icon_rgba->size(), 6'290'064U);
  EXPECT_EQ(second_log.events("main_window_icon_applied").size(), 1U);
  EXPECT_TRUE(second_log.events("main_window_icon_skipped").empty());
  EXPECT_TRUE(with.shell_.managed_state().is_published<database::Database>());
}

TEST(DurableStartup, APanicInTheWorkerIsReportedAsAnUntaggedFailure) {
  testing::DiagnosticLogCapture log;
  StartupWorld world;
  world.environment_.open_library = [](const std::filesystem::path&) -> std::expected<database::Database, std::string> {
    throw std::runtime_error("boom");
  };
  TaskRuntime runtime;
  EXPECT_EQ(setup_application(world.shell_, runtime, world.environment_).get(), StartupOutcome::Failed);
  world.shell_.wait_until_idle();
  EXPECT_EQ(world.shell_.recorded_exit_status(), 78);
  EXPECT_EQ(log.events("panic_captured").size(), 1U);
  const auto failed = log.events("application_startup_failed");
  ASSERT_EQ(failed.size(), 1U);
  EXPECT_EQ(json::write(*failed[0].find("fields")), R"({"reasonCode":"native_startup_failed","startupStage":null})");
  EXPECT_EQ(world.count("set_progress_reporter"), world.count("clear_progress_reporter"));

  StartupWorld fine;
  EXPECT_EQ(setup_application(fine.shell_, runtime, fine.environment_).get(), StartupOutcome::Started);
}

}  // namespace
}  // namespace tamrel
