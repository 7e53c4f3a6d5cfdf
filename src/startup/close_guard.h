// The close guard of the main window. Every close request of every window passes through
// handle_main_window_close on the user-interface thread:
//  - before start-up has published the PlatformRuntime the close goes ahead, unguarded and
//    without a lifecycle event;
//  - otherwise the lifecycle moves to `termination_requested` (emitted as "tamrel-lifecycle");
//    when the window is "main" and work is running the close is held and, unless one is open
//    already (close_prompt_open()), the prompt "Study processing is still running" is shown
//    without waiting; its answer goes to handle_close_confirmation_answer off the
//    user-interface thread ("Close tamrel": `terminating` and the window destroyed without a
//    new close request; anything else: back to `foreground`);
//  - any other window, or no work running: the lifecycle moves to `terminating` and the close
//    goes ahead.
//
// Work is running when, asked in this order, the first check answers running:
//  - document tasks (flashcard and study-guide generation): a damaged registry counts as idle;
//  - learning operations (preparations, synthesis, semantic search): damaged counts as running;
//  - the learning-task registry holds an admission, or library commands are in flight: a
//    damaged registry or library session counts as running.
// The first two checks are registered by the subsystems that own those registries; a check
// nobody registered answers idle. The last is read directly.
//
// Registration happens on the wiring thread before the first close request; the checks are
// read on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "library_session/library_session.h"
#include "platform/shell.h"
#include "workload/learning_task_admission.h"

namespace tamrel {

// What a registry of running work answers when asked.
enum class WorkCheck : std::uint8_t { idle, running, damaged };

using WorkCheckFunction = std::function<WorkCheck()>;

struct CloseGuardChecks {
  // Empty: idle.
  WorkCheckFunction document_tasks;
  WorkCheckFunction learning_operations;
  std::shared_ptr<LearningTaskRegistry> learning_tasks;
  std::shared_ptr<LibrarySessionState> library_session;
};

void register_document_task_check(WorkCheckFunction check);
void register_learning_operation_check(WorkCheckFunction check);

// The registered checks and the process's learning-task registry and library session.
CloseGuardChecks process_close_guard_checks();

bool close_guard_busy(const CloseGuardChecks& checks);

inline constexpr std::string_view kClosePromptTitle = "Study processing is still running";
inline constexpr std::string_view kClosePromptMessage =
    "A document, collection, semantic preparation, tutor, device synchronization, or library maintenance "
    "operation is still running. Closing tamrel will interrupt the request. Previously saved material and "
    "conversation messages will remain available. Close anyway?";
inline constexpr std::string_view kClosePromptConfirm = "Close tamrel";
inline constexpr std::string_view kClosePromptCancel = "Keep working";

CloseRequestAnswer handle_main_window_close(Shell& shell, std::string_view label,
                                            const CloseGuardChecks& checks = process_close_guard_checks());

// Makes handle_main_window_close the shell's handler of every close request. The shell must
// outlive every close request.
void install_close_guard(Shell& shell);

}  // namespace tamrel
