#include "desktop/desktop_command_arms.h"

#include "desktop/desktop_inputs.h"
#include "documents/document_inputs.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_desktop_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<ImportMediaInput>(registry, "import_media");
  add_decode_only_arm<ReadMediaAssetInput>(registry, "read_media_asset");
  add_decode_only_arm<TranscribeSpeechInput>(registry, "transcribe_speech");
  add_decode_only_arm<InstallDeviceVoiceInput>(registry, "install_device_voice");
  add_decode_only_arm<TrySpeechVoiceInput>(registry, "try_speech_voice");
  add_decode_only_arm<IncomingShareInput>(registry, "dismiss_incoming_share");
  // The record is the document library's: the share sheet hands out the same prepared export
  // that publishing saves.
  add_decode_only_arm<PublishPreparedExportInput>(registry, "share_prepared_export");
}

}  // namespace tamrel
