// The arm of `import_deck`, so far decode-only: it decodes ImportDeckInput exactly and answers
// the interim record. Called from the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_deck_package_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
