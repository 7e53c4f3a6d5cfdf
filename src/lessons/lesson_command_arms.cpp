#include "lessons/lesson_command_arms.h"

#include "ipc/dispatch/command_arms.h"
#include "lessons/lesson_inputs.h"
#include "lessons/podcast_inputs.h"

namespace tamrel {

void register_lesson_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<WriteSubjectCourseInput>(registry, "write_subject_course");
  add_decode_only_arm<UpdateLessonInput>(registry, "update_lesson_from_sources");
  add_decode_only_arm<WriteLectureScriptInput>(registry, "write_lesson_lecture_script");
  add_decode_only_arm<NarrateLecturePartInput>(registry, "narrate_lecture_part");
  add_decode_only_arm<NarrateLessonStepInput>(registry, "narrate_lesson_step");
  add_decode_only_arm<ListSubjectLessonsInput>(registry, "list_subject_lessons");
  add_decode_only_arm<SaveLessonProgressInput>(registry, "save_lesson_progress");
  add_decode_only_arm<GetLessonInput>(registry, "get_lesson");
  add_decode_only_arm<GetLessonInput>(registry, "get_lesson_lecture");
  add_decode_only_arm<WritePodcastInput>(registry, "write_podcast");
  add_decode_only_arm<NarratePodcastTurnInput>(registry, "narrate_podcast_turn");
}

}  // namespace tamrel
