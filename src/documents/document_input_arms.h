// The decode-only arms of the document library commands that take a record, and of the
// image-set commands: each decodes its command's input record exactly and answers the interim
// record until its operation is built. Called from the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_document_input_arms(CommandArmRegistry& registry);
void register_image_set_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
