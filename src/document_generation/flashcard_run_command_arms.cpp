#include "document_generation/flashcard_run_command_arms.h"

#include "document_generation/flashcard_run_input.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_flashcard_run_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<RetryPdfGenerationInput>(registry, "run_document_flashcard_generation");
}

}  // namespace tamrel
