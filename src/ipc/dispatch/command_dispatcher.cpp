#include "ipc/dispatch/command_dispatcher.h"

#include <utility>

namespace tamrel {

bool dispatch_native_command(const CommandDispatcher& dispatcher, Invocation& invocation, CommandHost& host) {
  const CommandArm* arm = dispatcher.arms().arm_of(invocation.command);
  if (arm == nullptr) return false;
  (*arm)(std::move(invocation), host);
  return true;
}

}  // namespace tamrel
