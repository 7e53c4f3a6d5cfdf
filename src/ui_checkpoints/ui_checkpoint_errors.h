// The refusals of the device restoration checkpoint, one named constructor each. Identifier
// refusals come from database::validate_identifier with the label the rule names. Pure
// functions; any thread.
#pragma once

#include "base/command_error.h"

namespace tamrel::ui_checkpoint_error {

CommandError unsupported_format();
CommandError invalid_workspace();
CommandError destination_not_flashcards();
CommandError invalid_practice_position();
CommandError invalid_analytics_range();
CommandError too_many_identifiers();
CommandError too_large();
CommandError invalid_path();

}  // namespace tamrel::ui_checkpoint_error
