// The decode-only arms of the commands whose input records live in this folder: the subject,
// filing and deletion-undo commands, saving a selection as a deck, preparing a deck export, and
// cancelling or following the writing of a subject course. Each decodes its `input` as its real
// arm will and, while the operation is not built, answers the interim record. Called from the
// program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_record_decoding_arms(CommandArmRegistry& registry);

}  // namespace tamrel
