#include "document_study_guide_generation/study_guide_generation_command_arms.h"

#include "document_study_guide_generation/study_guide_generation_inputs.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_study_guide_generation_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<GenerateDocumentStudyGuideInput>(registry, "generate_document_study_guide");
}

}  // namespace tamrel
