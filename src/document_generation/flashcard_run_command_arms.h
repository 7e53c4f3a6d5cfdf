// The arm of `run_document_flashcard_generation`, so far decode-only: it decodes
// RetryPdfGenerationInput exactly (instructions normalised) and answers the interim record.
// Called from the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_flashcard_run_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
