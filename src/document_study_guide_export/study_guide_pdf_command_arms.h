// The decode-only arms of the study-guide PDF and canvas commands. The canvas and open-PDF
// commands are asynchronous but decode during argument extraction, as their rows say, so bad
// input answers the shell's text there too. Called from the program's wiring, on the wiring
// thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_study_guide_pdf_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
