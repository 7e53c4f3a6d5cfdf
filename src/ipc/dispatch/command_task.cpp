#include "ipc/dispatch/command_task.h"

#include "logging/panic_hook.h"

namespace tamrel {

void answer_caught_panic(Responder& responder) {
  log_panic();
  responder.reject(command_layer_errors::panicked());
}

}  // namespace tamrel
