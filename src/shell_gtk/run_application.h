// run_application: the GUI program's whole life, called once on the main thread by main() and
// by nothing else. In this order:
//   1. the panic hook (chained to the terminate handler installed before);
//   2.–7. the shell's builder: the `tamrel-asset` scheme, the plugins (tamrel-platform, dialog,
//      opener), the setup step (the durable start-up, run once the windows exist), the window
//      event handler (the close guard) and the invoke handler (the command lanes);
//   8. the application context, built on a thread of its own with an 8 MiB stack and waited
//      for: a thread that cannot be made stops the program with "unable to create thread with
//      8MiB stack" through the panic path; a context that fails writes one line on standard
//      error and ends the process at once with status 101;
//   9. the build: the plugins initialise in order, GTK starts, the windows are created, the
//      setup step runs and the main loop takes the main thread until the last window is gone,
//      when the process ends with status 0;
//   Given `--automation` (never on by default), the shell lets a local WebDriver drive the window
//   "main" (automation.h); that is said on standard error at once and logged as a warning once
//   the diagnostic log is open. Unknown arguments are said on standard error and ignored.
//  10. a failed build (no display, a plugin that fails) flushes the diagnostics log for at most
//      one second, asks its writer to stop and stops with "error while running tamrel: " and
//      the failure through the panic path.
// The context thread, the context builder, the plugin list and the diagnostics calls of step 10
// are injectable so that each failure can be tested in a child process.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>

#include "base/command_error.h"
#include "shell_gtk/automation.h"
#include "shell_gtk/shell_plugins.h"
#include "startup/application_context.h"

namespace tamrel {

inline constexpr std::size_t kContextThreadStackBytes = 8'388'608;

// Runs `body` on a new thread with `stack_bytes` of stack and waits for it; false when no
// thread could be created (nothing ran).
using ContextThreadRunner = std::function<bool(std::size_t stack_bytes, std::function<void()> body)>;

struct RunApplicationEnvironment {
  ContextThreadRunner run_context_thread;
  std::function<Result<std::shared_ptr<const ApplicationContext>>()> build_context;
  std::function<ShellPluginList()> plugins;
  std::function<bool(std::chrono::nanoseconds limit)> flush_diagnostics;
  std::function<void()> stop_diagnostics_writer;
  // What the command line asked for (automation.h).
  ProgramArguments arguments;
};

// A pthread with the given stack size, joined.
bool run_on_sized_thread(std::size_t stack_bytes, std::function<void()> body);

RunApplicationEnvironment default_run_application_environment();

[[noreturn]] void run_application();
// The program's entry: `arguments` are those after the program's name.
[[noreturn]] void run_application(std::span<const char* const> arguments);
[[noreturn]] void run_application(RunApplicationEnvironment environment);

}  // namespace tamrel
