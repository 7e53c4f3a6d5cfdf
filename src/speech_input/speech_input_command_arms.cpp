#include "speech_input/speech_input_command_arms.h"

#include "ipc/dispatch/command_arms.h"
#include "speech_input/speech_input_status.h"

namespace tamrel {

void register_speech_input_command_arms(CommandArmRegistry& registry) {
  add_synchronous_arm(registry, "get_speech_input_status", CommandStatus::implemented,
                      []() -> Result<SpeechInputStatus> { return speech_input_model_status(); });
  add_synchronous_arm(registry, "get_device_voices", CommandStatus::implemented,
                      []() -> Result<DeviceVoicesView> { return device_voices_view(); });
}

}  // namespace tamrel
