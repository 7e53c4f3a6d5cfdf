// The decode-only arms of the card-template, question-generation policy, notebook, note folder,
// source citation, tutor conversation, lesson, lecture, podcast, flashcard generation start, AI
// provider profile, credential, sign-in, embedding options and AI task default commands. Each
// decodes its `input` exactly as its real arm will and, while the operation is not built,
// answers the interim record. Called from the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_study_and_ai_input_arms(CommandArmRegistry& registry);

}  // namespace tamrel
