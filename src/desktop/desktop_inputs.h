// Input records of the desktop service commands that take a record: importing an image draft
// as managed media and reading a managed asset, transcribing recorded speech, installing a
// device voice and trying a speech voice, and dismissing an incoming share. Decoding checks
// keys and kinds only: empty identifiers, Base64 that does not decode, a sample rate of 0 and
// the voice description are judged by the operations. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/codec.h"

namespace tamrel {

// `import_media`.
struct ImportMediaInput {
  std::string operation_id;
  std::string draft_id;
  friend bool operator==(const ImportMediaInput&, const ImportMediaInput&) = default;
};
constexpr auto describe_json(json::For<ImportMediaInput>) {
  return json::record<ImportMediaInput>("ImportMediaInput",
                                        json::required("operationId", &ImportMediaInput::operation_id),
                                        json::required("draftId", &ImportMediaInput::draft_id));
}

// `read_media_asset`.
struct ReadMediaAssetInput {
  std::string asset_id;
  friend bool operator==(const ReadMediaAssetInput&, const ReadMediaAssetInput&) = default;
};
constexpr auto describe_json(json::For<ReadMediaAssetInput>) {
  return json::record<ReadMediaAssetInput>("ReadMediaAssetInput",
                                           json::required("assetId", &ReadMediaAssetInput::asset_id));
}

// `transcribe_speech`: recorded samples, Base64-encoded, at `sampleRate` samples per second.
struct TranscribeSpeechInput {
  std::string samples_base64;
  std::uint32_t sample_rate = 0;
  friend bool operator==(const TranscribeSpeechInput&, const TranscribeSpeechInput&) = default;
};
constexpr auto describe_json(json::For<TranscribeSpeechInput>) {
  return json::record<TranscribeSpeechInput>("TranscribeSpeechInput",
                                             json::required("samplesBase64", &TranscribeSpeechInput::samples_base64),
                                             json::required("sampleRate", &TranscribeSpeechInput::sample_rate));
}

// `install_device_voice`.
struct InstallDeviceVoiceInput {
  std::string model_id;
  friend bool operator==(const InstallDeviceVoiceInput&, const InstallDeviceVoiceInput&) = default;
};
constexpr auto describe_json(json::For<InstallDeviceVoiceInput>) {
  return json::record<InstallDeviceVoiceInput>("InstallDeviceVoiceInput",
                                               json::required("modelId", &InstallDeviceVoiceInput::model_id));
}

// `try_speech_voice`: the empty object is complete.
struct TrySpeechVoiceInput {
  std::optional<std::string> description;
  friend bool operator==(const TrySpeechVoiceInput&, const TrySpeechVoiceInput&) = default;
};
constexpr auto describe_json(json::For<TrySpeechVoiceInput>) {
  return json::record<TrySpeechVoiceInput>("TrySpeechVoiceInput",
                                           json::optional("description", &TrySpeechVoiceInput::description));
}

// `dismiss_incoming_share`.
struct IncomingShareInput {
  std::string token;
  friend bool operator==(const IncomingShareInput&, const IncomingShareInput&) = default;
};
constexpr auto describe_json(json::For<IncomingShareInput>) {
  return json::record<IncomingShareInput>("IncomingShareInput", json::required("token", &IncomingShareInput::token));
}

}  // namespace tamrel
