// The arm of `get_document_learning_plan`, so far decode-only: it decodes the study guide's
// GetDocumentStudyGuideInput, which the learning plan shares, and answers the interim record.
// Called from the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_learning_plan_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
