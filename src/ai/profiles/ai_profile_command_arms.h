// The command arms of AI profiles: the decode-only arms of `list_embedding_models`,
// `test_embedding_profile`, `list_ai_provider_models` and `test_ai_provider_profile`. Called from
// the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_ai_profile_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
