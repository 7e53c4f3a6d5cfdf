#include "shell_gtk/run_application.h"

#include <glib-unix.h>
#include <pthread.h>

#include <csignal>

#include <cstdlib>
#include <memory>
#include <string>

#include "base/named_thread.h"
#include "base/task_runtime.h"
#include "cards/questions/question_validation.h"
#include "command_wiring.h"
#include "database/canonical_evidence_check.h"
#include "database/open_checks.h"
#include "database/stored_payload_checks.h"
#include "ipc/bridge/command_host.h"
#include "ipc/native_command_executor.h"
#include "library_session/library_session.h"
#include "logging/diagnostic_event.h"
#include "logging/diagnostic_log.h"
#include "logging/panic_hook.h"
#include "logging/standard_error.h"
#include "logging/termination_signal.h"
#include "pdf_render_backend/pdf_render_binding.h"
#include "startup/pdf_render_registry.h"
#include "shell_gtk/builtin_operations.h"
#include "shell_gtk/e2e_seams.h"
#include "shell_gtk/gtk_shell.h"
#include "shell_gtk/scheme_responses.h"
#include "startup/close_guard.h"
#include "startup/durable_startup.h"
#include "startup/upgrade_dialog.h"
#include "task_cancellation/task_registries.h"

namespace tamrel {
namespace {

constexpr int kContextFailureExitStatus = 101;

// What the builder holds before the context exists (steps 2 to 7): the asset scheme's handler,
// the plugins, the setup step, the window-event handler and the invoke handler's maker.
struct ShellBuilder {
  std::function<SchemeResponse(std::string_view uri)> asset_protocol;
  ShellPluginList plugins;
  std::function<void(GtkShell& shell, TaskRuntime& runtime)> setup;
  std::function<void(GtkShell& shell)> window_events;
  std::function<BridgeInvokeHandler(GtkShell& shell, TaskRuntime& runtime)> invoke_handler;
};

WorkCheck registry_work(KeyedScopeRegistry& registry) {
  auto size = registry.size();
  if (!size) return WorkCheck::damaged;
  return *size > 0 ? WorkCheck::running : WorkCheck::idle;
}

void setup_step(GtkShell& shell, TaskRuntime& runtime, bool automation) {
  cards::install_card_content_checks();
  database::register_stored_payload_checks(database::library_open_checks());
  database::register_canonical_evidence_check(database::library_open_checks());
  wire_startup_recovery_steps(external_file_recovery());
  register_pdf_renderer(pdf_renderer_registry());
  register_document_task_check([] { return registry_work(document_task_registry()); });
  register_learning_operation_check([] { return registry_work(learning_operation_registry()); });
  set_explicit_recovery_pool(&runtime.blocking());
  start_e2e_work_hold();
  (void)setup_application(shell, runtime, default_durable_startup_environment());
  if (automation) {
    emit_diagnostic_event(DiagnosticLevel::warn, "shell.automation", "automation_enabled",
                          "Web-view automation is on: a local WebDriver may drive the main window.",
                          json::Value::object());
  }
}

BridgeInvokeHandler command_lanes(GtkShell& shell, TaskRuntime& runtime) {
  // The host and the executor serve every call until the process ends; they are never destroyed,
  // so no lane worker can outlive what it uses.
  auto* host = new CommandHost{
      .states = shell.managed_state(),
      .events = [&shell](std::string_view name, std::string_view payload) { (void)shell.emit_event(name, payload); },
      .session = LibrarySessionState::process(),
      .asynchronous_tasks = runtime.asynchronous_commands(),
      .blocking_tasks = runtime.blocking(),
  };
  auto* executor =
      new NativeCommandExecutor(std::make_shared<const CommandDispatcher>(wire_native_command_arms()), *host);
  return [executor](Invocation invocation) { (void)executor->invoke(std::move(invocation)); };
}

ShellBuilder make_builder(const RunApplicationEnvironment& environment) {
  ShellBuilder builder;
  builder.asset_protocol = &serve_asset_protocol;
  builder.plugins = environment.plugins();
  const bool automation = environment.arguments.automation;
  builder.setup = [automation](GtkShell& shell, TaskRuntime& runtime) { setup_step(shell, runtime, automation); };
  builder.window_events = [](GtkShell& shell) { install_close_guard(shell); };
  builder.invoke_handler = &command_lanes;
  return builder;
}

// SIGTERM, SIGINT and SIGHUP end the program on the user-interface thread, through the same end
// as closing the last window (the log flushed within its limit), with exit status 128 + signal.
gboolean end_on_termination_signal(gpointer data) {
  const int signal_number = GPOINTER_TO_INT(data);
  log_termination_signal(signal_number);
  end_process(128 + signal_number);
}

void install_termination_signals() {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(signal_number, end_on_termination_signal, GINT_TO_POINTER(signal_number));
  }
}

// Step 9. Returns only when building or starting failed.
std::string build_and_run(const ShellBuilder& builder, std::shared_ptr<const ApplicationContext> context,
                          bool automation) {
  // The runtime and the shell live until the process ends.
  auto* runtime = new TaskRuntime(TaskRuntimeOptions{.on_escaped_exception = [] { log_panic(); }});
  auto* shell = new GtkShell(GtkShellOptions{
      .context = context,
      .run_shell_operation = [runtime](std::function<void()> task) { return runtime->blocking().spawn(std::move(task)); },
      .trace = E2eTrace::from_environment(),
      .asset_protocol = builder.asset_protocol,
      .automation = automation,
  });
  register_builtin_operations(*shell, *context);
  if (auto initialised = builder.plugins.initialise_all(*shell); !initialised) return initialised.error();
  if (auto toolkit = shell->initialise_toolkit(); !toolkit) return toolkit.error();
  shell->set_invoke_handler(builder.invoke_handler(*shell, *runtime));
  builder.window_events(*shell);
  if (auto windows = shell->create_windows(); !windows) return windows.error();
  builder.setup(*shell, *runtime);
  install_termination_signals();
  shell->run_main_loop();
  end_process(0);
}

extern "C" void* run_sized_thread_body(void* data) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(data));
  (*body)();
  return nullptr;
}

}  // namespace

bool run_on_sized_thread(std::size_t stack_bytes, std::function<void()> body) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  const bool sized = pthread_attr_setstacksize(&attributes, stack_bytes) == 0;
  pthread_t thread{};
  auto* owned = new std::function<void()>(std::move(body));
  const bool created = sized && pthread_create(&thread, &attributes, run_sized_thread_body, owned) == 0;
  pthread_attr_destroy(&attributes);
  if (!created) {
    delete owned;
    return false;
  }
  pthread_join(thread, nullptr);
  return true;
}

RunApplicationEnvironment default_run_application_environment() {
  return RunApplicationEnvironment{
      .run_context_thread = &run_on_sized_thread,
      .build_context = [] { return generate_application_context(); },
      .plugins = &default_shell_plugins,
      .flush_diagnostics = [](std::chrono::nanoseconds limit) { return flush_diagnostic_log(limit); },
      .stop_diagnostics_writer = [] { DiagnosticLog::process().shutdown(std::chrono::nanoseconds(0)); },
  };
}

void run_application() { run_application(default_run_application_environment()); }

void run_application(std::span<const char* const> arguments) {
  RunApplicationEnvironment environment = default_run_application_environment();
  environment.arguments = parse_program_arguments(arguments);
  for (const std::string& unknown : environment.arguments.unknown) {
    write_standard_error_line("tamrel: ignoring the unknown argument " + unknown);
  }
  if (environment.arguments.automation) {
    if (auto refusal = automation_refusal(std::getenv("WEBKIT_INSPECTOR_SERVER"))) {
      write_standard_error_line("tamrel: web-view automation refused: " + *refusal);
      environment.arguments.automation = false;
    } else {
      write_standard_error_line("tamrel: warning: web-view automation is on (--automation)");
    }
  }
  run_application(std::move(environment));
}

void run_application(RunApplicationEnvironment environment) {
  install_panic_hook();
  set_current_thread_name("main");
  const ShellBuilder builder = make_builder(environment);

  std::shared_ptr<const ApplicationContext> context;
  std::string failure;
  const bool ran = environment.run_context_thread(kContextThreadStackBytes, [&] {
    try {
      auto built = environment.build_context();
      if (built) {
        context = std::move(*built);
      } else {
        failure = built.error().message;
      }
    } catch (const std::exception& raised) {
      failure = raised.what();
    } catch (...) {
      failure = "an unknown exception";
    }
  });
  if (!ran) panic("unable to create thread with 8MiB stack");
  if (!context) {
    write_standard_error_line("tamrel: the generated application context failed during creation: " +
                              (failure.empty() ? std::string("no context") : failure));
    std::_Exit(kContextFailureExitStatus);
  }

  const std::string error = build_and_run(builder, std::move(context), environment.arguments.automation);
  (void)environment.flush_diagnostics(std::chrono::seconds(1));
  environment.stop_diagnostics_writer();
  panic("error while running tamrel: " + error);
}

}  // namespace tamrel
