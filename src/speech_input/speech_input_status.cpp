#include "speech_input/speech_input_status.h"

#include "logging/diagnostic_event.h"

namespace tamrel {

SpeechInputStatus speech_input_model_status(const ModelInstallRegistry& registry) {
  ModelInstallState state = model_install_state(kSpeechInputModel, registry);
  return SpeechInputStatus{
      .supported = false,
      .model_label = std::string(kSpeechInputModel.label),
      .download_bytes = kSpeechInputModel.download_bytes(),
      .installed = false,
      .installing_bytes = state.installing_bytes,
      .install_error = std::move(state.install_error),
  };
}

void write_speech_input_status(const SpeechInputStatus& status, std::string& out) { json::encode_into(out, status); }

std::vector<DeviceVoiceStatus> device_voice_statuses(std::span<const DeviceVoiceDescriptor> voices,
                                                     const ModelInstallRegistry& registry) {
  std::vector<DeviceVoiceStatus> statuses;
  statuses.reserve(voices.size());
  for (const DeviceVoiceDescriptor& voice : voices) {
    ModelInstallState state = model_install_state(voice.model, registry);
    statuses.push_back(DeviceVoiceStatus{
        .model_id = std::string(voice.model.model_id),
        .label = std::string(voice.model.label),
        .summary = std::string(voice.summary),
        .download_bytes = voice.model.download_bytes(),
        .sample = std::string(voice.sample),
        .installed = false,
        .installing_bytes = state.installing_bytes,
        .install_error = std::move(state.install_error),
    });
  }
  return statuses;
}

DeviceVoicesView device_voices_view(const ModelInstallRegistry& registry) {
  return DeviceVoicesView{.supported = false, .models = device_voice_statuses(kDeviceVoices, registry)};
}

CommandError speech_recognition_failure(std::string detail) {
  json::Object fields;
  fields.append_unchecked("detail", std::move(detail));
  emit_diagnostic_event(DiagnosticLevel::warn, "speech_input", "speech_recognition_failed",
                        "Speech recognition failed.", json::Value(std::move(fields)));
  return {"speech_recognition_failed", "The recording could not be turned into text."};
}

}  // namespace tamrel
