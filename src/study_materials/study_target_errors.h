// The learner-facing refusals of study targets and collection guides. Pure constructors; any
// thread.
#pragma once

#include "base/command_error.h"

namespace tamrel::study_target_errors {

// "invalid_study_target": an overlay revision below 1.
CommandError invalid_overlay_revision();
// "collection_study_guide_overlay_changed": no overlay matched the expected revision.
CommandError overlay_changed();

}  // namespace tamrel::study_target_errors
