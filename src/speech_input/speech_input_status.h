// What the front end learns about speech input and the voices that would run on this device:
// the status records of `get_speech_input_status` and `get_device_voices`, built from the
// compiled-in catalog and the install registry, and the error that a breakdown of recognition
// answers. Neither engine is part of this build, so both report `supported` and `installed`
// false; nothing here touches the disk or the network. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/command_error.h"
#include "base/json/codec.h"
#include "speech_input/model_install_registry.h"
#include "speech_input/speech_model_catalog.h"

namespace tamrel {

struct SpeechInputStatus {
  bool supported = false;
  std::string model_label;
  std::uint64_t download_bytes = 0;
  bool installed = false;
  std::optional<std::uint64_t> installing_bytes;
  std::optional<std::string> install_error;
  friend bool operator==(const SpeechInputStatus&, const SpeechInputStatus&) = default;
};

constexpr auto describe_json(json::For<SpeechInputStatus>) {
  using S = SpeechInputStatus;
  return json::record<S>("SpeechInputStatus", json::required("supported", &S::supported),
                         json::required("modelLabel", &S::model_label),
                         json::required("downloadBytes", &S::download_bytes),
                         json::required("installed", &S::installed),
                         json::optional("installingBytes", &S::installing_bytes),
                         json::optional("installError", &S::install_error));
}

struct DeviceVoiceStatus {
  std::string model_id;
  std::string label;
  std::string summary;
  std::uint64_t download_bytes = 0;
  std::string sample;
  bool installed = false;
  std::optional<std::uint64_t> installing_bytes;
  std::optional<std::string> install_error;
  friend bool operator==(const DeviceVoiceStatus&, const DeviceVoiceStatus&) = default;
};

constexpr auto describe_json(json::For<DeviceVoiceStatus>) {
  using V = DeviceVoiceStatus;
  return json::record<V>("DeviceVoiceStatus", json::required("modelId", &V::model_id),
                         json::required("label", &V::label), json::required("summary", &V::summary),
                         json::required("downloadBytes", &V::download_bytes), json::required("sample", &V::sample),
                         json::required("installed", &V::installed),
                         json::optional("installingBytes", &V::installing_bytes),
                         json::optional("installError", &V::install_error));
}

// The answer of `get_device_voices`.
struct DeviceVoicesView {
  bool supported = false;
  std::vector<DeviceVoiceStatus> models;
  friend bool operator==(const DeviceVoicesView&, const DeviceVoicesView&) = default;
};

constexpr auto describe_json(json::For<DeviceVoicesView>) {
  return json::record<DeviceVoicesView>("DeviceVoicesView", json::required("supported", &DeviceVoicesView::supported),
                                        json::required("models", &DeviceVoicesView::models));
}

SpeechInputStatus speech_input_model_status(const ModelInstallRegistry& registry = model_install_registry());

// Appends the status as one JSON object to `out`.
void write_speech_input_status(const SpeechInputStatus& status, std::string& out);

// One status per voice, in catalog order.
std::vector<DeviceVoiceStatus> device_voice_statuses(std::span<const DeviceVoiceDescriptor> voices,
                                                     const ModelInstallRegistry& registry = model_install_registry());

DeviceVoicesView device_voices_view(const ModelInstallRegistry& registry = model_install_registry());

// Logs the warning "speech_recognition_failed" with `detail` and answers the fixed sentence;
// the detail never reaches the learner.
CommandError speech_recognition_failure(std::string detail);

}  // namespace tamrel
