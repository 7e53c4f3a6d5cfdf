// The command arms of flashcard generation runs: the decode-only arm of `generate_more_pdf_flashcards`. Called from the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_document_generation_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
