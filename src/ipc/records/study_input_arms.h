// The decode-only arms of the progress and card-browser queries, the practice and
// practice-question commands, the card bulk and duplicate-check commands, the question-note
// editor and the tutor project, memory and conversation commands. Each decodes its `input` (and
// `get_review_log` its optional `before` cursor) as its real arm will and, while the operation is
// not built, answers the interim record. Called from the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_study_input_arms(CommandArmRegistry& registry);

}  // namespace tamrel
