#include "authoring/authoring_command_arms.h"

#include "authoring/mark_question_input.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_authoring_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<DraftMarkQuestionInput>(registry, "draft_mark_question");
}

}  // namespace tamrel
