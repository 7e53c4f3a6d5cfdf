// CommandHost is what command arms reach besides their arguments — the application handle as
// the command layer sees it: the managed-state registry of the shell (one per process, each
// kind published once by start-up and looked up by type), the sink of events to the front end,
// the library session, and the pools of the task runtime. The shell's side builds one at
// start-up; it must outlive every command (the program keeps it for the life of the process).
//
// Every member may be used from any thread.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "base/command_error.h"
#include "base/json/value.h"
#include "base/task_runtime.h"
#include "library_session/library_session.h"
#include "platform/managed_state.h"

namespace tamrel {

// Delivers one event to the front end: its name and one JSON text. Must not throw.
using FrontendEventSink = std::function<void(std::string_view name, std::string_view payload_json)>;

struct CommandHost {
  ManagedStateRegistry& states;
  FrontendEventSink events;
  std::shared_ptr<LibrarySessionState> session;
  TaskPool& asynchronous_tasks;
  TaskPool& blocking_tasks;

  void emit_event(std::string_view name, const json::Value& payload) const;
};

// Logs a refused publication (error, target "ipc.bridge", event
// "managed_state_publication_refused", field `kind`) and answers the registry's refusal.
void log_refused_publication(std::string_view kind, const CommandError& refusal);

// Publishes `value` as the process's state of kind T. A second publication of a kind, or an
// empty one, is refused and logged; the first value stays.
template <class T>
Result<void> publish_managed_state(ManagedStateRegistry& states, std::shared_ptr<T> value) {
  auto published = states.publish<T>(std::move(value));
  if (!published) log_refused_publication(managed_state_kind<T>(), published.error());
  return published;
}

}  // namespace tamrel
