#include "document_generation/document_generation_command_arms.h"

#include "document_generation/generation_instructions.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_document_generation_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<GenerateMorePdfFlashcardsInput>(registry, "generate_more_pdf_flashcards");
}

}  // namespace tamrel
