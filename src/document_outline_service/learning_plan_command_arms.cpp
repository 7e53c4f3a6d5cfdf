#include "document_outline_service/learning_plan_command_arms.h"

#include "document_study_guides/study_guide_library_inputs.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_learning_plan_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<GetDocumentStudyGuideInput>(registry, "get_document_learning_plan");
}

}  // namespace tamrel
