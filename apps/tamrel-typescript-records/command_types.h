// The TypeScript that the front end calls commands through: the declarations of every record a
// registered command decodes or answers, and one `Commands` map from command name to
// `{ input; result }`, where `input` is the command's invoke argument object (without
// `libraryGeneration`, which the front end's invoke adds) and `result` what it answers.
// Commands whose arm is still the interim one (status `unavailable`) are left out: nothing
// about their arguments is known yet.
//
// Pure function of the registry; any thread once the registry is wired.
#pragma once

#include <string>

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

std::string typescript_command_types(const CommandArmRegistry& registry);

}  // namespace tamrel
