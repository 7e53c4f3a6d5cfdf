// The arms of the diagnostic log's commands (`flush_diagnostics`, `get_diagnostic_configuration`,
// `set_diagnostic_filter`, `record_webview_diagnostic`, `record_webview_diagnostic_batch`). The
// diagnostic log sits below the command layer and cannot register itself, so its registration
// function lives here; the program's wiring calls it. Wiring thread only.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_diagnostic_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
