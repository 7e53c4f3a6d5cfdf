#include "ruvevidor/deck_package_command_arms.h"

#include "ipc/dispatch/command_arms.h"
#include "ruvevidor/deck_import_input.h"

namespace tamrel {

void register_deck_package_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<ImportDeckInput>(registry, "import_deck");
}

}  // namespace tamrel
