#include "tutor/tutor_command_arms.h"

#include "ipc/dispatch/command_arms.h"
#include "tutor/tutor_inputs.h"

namespace tamrel {

void register_tutor_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<TutorTurnInput>(registry, "send_tutor_turn");
  add_decode_only_arm<DraftTutorAnswerCardsInput>(registry, "draft_tutor_answer_cards");
  add_decode_only_arm<SpeakTutorReplyInput>(registry, "speak_tutor_reply");
}

}  // namespace tamrel
