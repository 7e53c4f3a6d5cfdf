#include "library_backup/library_backup_command_arms.h"

#include "ipc/dispatch/command_arms.h"
#include "library_backup/library_backup_inputs.h"

namespace tamrel {

void register_library_backup_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<PrepareLibraryBackupInput>(registry, "prepare_library_backup_async");
}

}  // namespace tamrel
