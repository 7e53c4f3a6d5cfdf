// tamrel-headless: the back end without a window, for tests, benchmarks and people diagnosing a
// library.
//
//   tamrel-headless --list-commands                   name, lane, kind, status per command
//   tamrel-headless --data-dir DIR [--fake-platform]  start up on DIR, then serve standard input
//
// DIR is made absolute and handed to a HeadlessShell as the application data directory; the
// durable start-up runs on it (with --fake-platform the platform runtime it installs has a fixed
// clock and an in-memory credential store) and its events are printed before the first answer.
// Serving ends at the end of input: the runner waits for every call, flushes the diagnostic log
// and exits 0, or 1 when a call was lost (its last responder went away unanswered). SIGTERM,
// SIGINT or SIGHUP end serving the same way, with exit status 128 + the signal: the signal is
// logged, calls already handed over get up to ten seconds to be answered (those still open are
// logged as unanswered), the library is closed and the log flushed. A start-up
// failure goes through the failure report (its line on standard error, the shell's dialog line)
// and exits 78; wrong arguments exit 64.
#include <fmt/core.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/named_thread.h"
#include "base/task_runtime.h"
#include "cards/questions/question_validation.h"
#include "database/canonical_evidence_check.h"
#include "database/open_checks.h"
#include "database/stored_payload_checks.h"
#include "command_wiring.h"
#include "headless_runner.h"
#include "pdf_render_backend/pdf_render_binding.h"
#include "startup/pdf_render_registry.h"
#include "ipc/bridge/command_host.h"
#include "ipc/native_command_executor.h"
#include "library_session/library_session.h"
#include "base/json/json.h"
#include "logging/diagnostic_event.h"
#include "logging/diagnostic_log.h"
#include "logging/panic_hook.h"
#include "logging/termination_signal.h"
#include "platform/headless_shell.h"
#include "platform/platform_runtime.h"
#include "startup/durable_startup.h"

namespace {

constexpr int kExitUsage = 64;
constexpr int kExitStartupFailed = 78;
// The fixed clock of --fake-platform: 2023-11-14T22:13:20Z.
constexpr std::int64_t kFakePlatformNowMs = 1'700'000'000'000;

constexpr int kExitSignalBase = 128;
constexpr std::chrono::milliseconds kTerminationAnswerLimit{10'000};

constexpr std::string_view kUsage =
    "usage: tamrel-headless --list-commands\n"
    "       tamrel-headless --data-dir DIR [--fake-platform]\n";

struct Arguments {
  bool list_commands = false;
  std::optional<std::filesystem::path> data_directory;
  bool fake_platform = false;
};

std::optional<Arguments> parse_arguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--list-commands") {
      arguments.list_commands = true;
    } else if (word == "--fake-platform") {
      arguments.fake_platform = true;
    } else if (word == "--data-dir" && i + 1 < argc && !arguments.data_directory) {
      arguments.data_directory = std::filesystem::path(argv[++i]);
    } else {
      return std::nullopt;
    }
  }
  if (arguments.list_commands == arguments.data_directory.has_value()) return std::nullopt;
  if (arguments.list_commands && arguments.fake_platform) return std::nullopt;
  return arguments;
}

int list_commands() {
  const tamrel::CommandArmRegistry arms = tamrel::wire_native_command_arms();
  for (const tamrel::CommandRow& row : arms.table().rows()) {
    fmt::print("{}\t{}\t{}\t{}\n", row.name, tamrel::executor_lane_word(row.lane), tamrel::command_kind_word(row.kind),
               tamrel::command_status_word(arms.status_of(row.name).value_or(tamrel::CommandStatus::unavailable)));
  }
  return 0;
}

// The data directory as given, made absolute, without a trailing separator.
std::filesystem::path absolute_data_directory(const std::filesystem::path& given) {
  std::error_code ignored;
  std::filesystem::path directory = std::filesystem::absolute(given, ignored).lexically_normal();
  if (!directory.has_filename() && directory.has_relative_path()) directory = directory.parent_path();
  return directory;
}

void log_unanswered_calls(std::size_t count) {
  tamrel::json::Object fields;
  fields.append_unchecked("count", tamrel::json::Value::from_u64(count));
  tamrel::emit_diagnostic_event(tamrel::DiagnosticLevel::warn, "runner.lifecycle", "calls_unanswered_at_exit",
                                "Calls were still unanswered when the runner ended.",
                                tamrel::json::Value(std::move(fields)));
}

int serve(const Arguments& arguments, int signal_fd) {
  tamrel::cards::install_card_content_checks();
  tamrel::database::register_stored_payload_checks(tamrel::database::library_open_checks());
  tamrel::database::register_canonical_evidence_check(tamrel::database::library_open_checks());
  tamrel::wire_startup_recovery_steps(tamrel::external_file_recovery());
  tamrel::register_pdf_renderer(tamrel::pdf_renderer_registry());

  tamrel::HeadlessRunner runner(stdout);
  tamrel::HeadlessShell shell(tamrel::HeadlessShellOptions{
      .data_directory = absolute_data_directory(*arguments.data_directory),
      .with_main_window = false,
      .event_sink = [&runner](std::string_view name, std::string_view payload) { runner.write_event(name, payload); },
  });

  bool lost = false;
  std::optional<int> terminated_by;
  {
    tamrel::TaskRuntime runtime(tamrel::TaskRuntimeOptions{.on_escaped_exception = [] { tamrel::log_panic(); }});
    tamrel::DurableStartupEnvironment environment = tamrel::default_durable_startup_environment();
    if (arguments.fake_platform) {
      environment.make_platform_runtime = [](std::string_view identifier) {
        return tamrel::platform::fake_platform_runtime(identifier, kFakePlatformNowMs);
      };
    }
    if (tamrel::setup_application(shell, runtime, std::move(environment)).get() == tamrel::StartupOutcome::Failed) {
      // The report's dialog answers at once here; its answer records the exit status.
      shell.wait_until_idle();
      tamrel::shutdown_diagnostics();
      return shell.recorded_exit_status().value_or(kExitStartupFailed);
    }

    tamrel::CommandHost host{
        .states = shell.managed_state(),
        .events = [&shell](std::string_view name, std::string_view payload) { (void)shell.emit_event(name, payload); },
        .session = tamrel::LibrarySessionState::process(),
        .asynchronous_tasks = runtime.asynchronous_commands(),
        .blocking_tasks = runtime.blocking(),
    };
    tamrel::NativeCommandExecutor executor(
        std::make_shared<const tamrel::CommandDispatcher>(tamrel::wire_native_command_arms()), host);
    terminated_by = runner.serve(STDIN_FILENO, signal_fd, executor);
    if (terminated_by) {
      tamrel::log_termination_signal(*terminated_by);
      if (const std::size_t unanswered = runner.wait_for_pending_calls(kTerminationAnswerLimit); unanswered > 0) {
        // A call still running would hold the task runtime's workers: leave without waiting for it.
        log_unanswered_calls(unanswered);
        tamrel::shutdown_diagnostics();
        std::_Exit(kExitSignalBase + *terminated_by);
      }
    } else {
      runner.wait_for_pending_calls();
    }
    lost = runner.lost_a_call();
  }
  tamrel::shutdown_diagnostics();
  if (terminated_by) return kExitSignalBase + *terminated_by;
  return lost ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  tamrel::install_panic_hook();
  tamrel::set_current_thread_name("main");
  const auto arguments = parse_arguments(argc, argv);
  if (!arguments) {
    fmt::print(stderr, "{}", kUsage);
    return kExitUsage;
  }
  if (arguments->list_commands) return list_commands();

  return serve(*arguments, tamrel::install_termination_signals());
}
