#include "practice/practice_command_arms.h"

#include "ipc/dispatch/command_arms.h"
#include "practice/practice_session_inputs.h"
#include "practice/schedule_action_input.h"

namespace tamrel {

void register_practice_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<PracticeWorkloadInput>(registry, "get_practice_workload");
  add_decode_only_arm<StartCardPracticeInput>(registry, "start_card_practice");
  add_decode_only_arm<PracticeCardWindowInput>(registry, "get_practice_card_window");
  add_decode_only_arm<RefreshPracticeAfterCardEditInput>(registry, "refresh_practice_after_card_edit");
  add_decode_only_arm<StartPracticeInput>(registry, "start_selected_practice");
  add_decode_only_arm<ResumePracticeSessionInput>(registry, "resume_practice_session");
  add_decode_only_arm<OcclusionImageInput>(registry, "read_practice_occlusion_image");
  add_decode_only_arm<ScheduleActionInput>(registry, "apply_schedule_action");
}

}  // namespace tamrel
