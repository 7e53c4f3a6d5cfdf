#include "device_sync/device_sync_command_arms.h"

#include "device_sync/device_sync_inputs.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_device_sync_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<JoinDevicePairingInput>(registry, "join_device_pairing");
  add_decode_only_arm<StartDevicePairingInput>(registry, "start_device_pairing");
  add_decode_only_arm<ResolveDeviceSyncConflictInput>(registry, "resolve_device_sync_conflict");
  add_decode_only_arm<RemoveDeviceSyncPeerInput>(registry, "remove_device_sync_peer");
  add_decode_only_arm<UpdateDeviceSyncNameInput>(registry, "update_device_sync_name");
  add_decode_only_arm<CancelDeviceSyncSessionInput>(registry, "cancel_device_sync_session");
}

}  // namespace tamrel
