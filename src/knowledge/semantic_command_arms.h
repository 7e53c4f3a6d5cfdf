// The command arms of the semantic index and the knowledge views: the decode-only arms of
// `preview_semantic_preparation`, `get_semantic_preparation`, `prepare_semantic_material`,
// `search_semantic_material` and `prepare_collection_synthesis`. Called from the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel::knowledge {

void register_semantic_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel::knowledge
