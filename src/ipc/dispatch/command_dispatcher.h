// The dispatcher: the one place where a command name becomes code. It runs on a lane worker,
// looks the name up exactly in its table and hands the invocation to that row's arm. An unknown
// name (or, in a test table, a row nobody gave an arm) is refused by returning false; the
// invocation is then dropped unanswered and the lane answers "unknown_native_command".
//
// Immutable once built; lane workers of both lanes call it at once.
#pragma once

#include "ipc/bridge/command_host.h"
#include "ipc/bridge/invocation.h"
#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

class CommandDispatcher {
 public:
  explicit CommandDispatcher(CommandArmRegistry arms) : arms_(std::move(arms)) {}

  [[nodiscard]] const CommandArmRegistry& arms() const { return arms_; }
  [[nodiscard]] const CommandTable& table() const { return arms_.table(); }

 private:
  CommandArmRegistry arms_;
};

// True when an arm took the invocation (it answers now or later); false for an unknown name,
// in which case `invocation` is left untouched for the caller to drop.
bool dispatch_native_command(const CommandDispatcher& dispatcher, Invocation& invocation, CommandHost& host);

}  // namespace tamrel
