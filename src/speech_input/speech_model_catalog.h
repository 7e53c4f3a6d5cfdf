// The on-device models the application knows of, compiled in: the speech-input model and the
// device voice. Each descriptor names the model, its label and its three files with their sizes.
// The repository, revision and SHA-256 digests stay unset in this build: no downloader exists,
// and none may fetch model files until a pinned HTTPS host and the files' digests are filled in
// here. Constant data; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tamrel {

struct SpeechModelFile {
  std::string_view file_name;
  // 64 lower-case hexadecimal characters once published; unset in this build.
  std::optional<std::string_view> sha256;
  std::uint64_t size_bytes = 0;
};

struct SpeechModelDescriptor {
  std::string_view model_id;
  std::string_view label;
  // Owner and name on the model host, and the 40-character revision the files come from; unset
  // in this build.
  std::optional<std::string_view> repository;
  std::optional<std::string_view> revision;
  std::array<SpeechModelFile, 3> files;

  // The sum of the file sizes, shown as the download size.
  [[nodiscard]] constexpr std::uint64_t download_bytes() const {
    std::uint64_t total = 0;
    for (const SpeechModelFile& file : files) total += file.size_bytes;
    return total;
  }
};

// A device voice: a model with the summary and sample the front end shows.
struct DeviceVoiceDescriptor {
  SpeechModelDescriptor model;
  std::string_view summary;
  std::string_view sample;  // a path the front end serves
};

inline constexpr SpeechModelDescriptor kSpeechInputModel{
    .model_id = "moonshine-v2-base-en-2026-02-27",
    .label = "Moonshine v2 (English)",
    .repository = std::nullopt,
    .revision = std::nullopt,
    .files = {{{"encoder_model.ort", std::nullopt, 31'326'816},
               {"decoder_model_merged.ort", std::nullopt, 109'424'400},
               {"tokens.txt", std::nullopt, 549'350}}},
};

inline constexpr std::array<DeviceVoiceDescriptor, 1> kDeviceVoices = {{{
    .model =
        {
            .model_id = "device/kokoro-v1.0",
            .label = "Kokoro",
            .repository = std::nullopt,
            .revision = std::nullopt,
            .files = {{{"model.onnx", std::nullopt, 325'560'556},
                       {"voices.bin", std::nullopt, 28'200'960},
                       {"tokens.txt", std::nullopt, 687}}},
        },
    .summary = "Natural American and British English voices. On an older computer the first words of a part can "
               "take a few seconds.",
    .sample = "/voices/device/kokoro.mp3",
}}};

// Whether every value a download needs is pinned: repository, revision and each file's digest.
[[nodiscard]] constexpr bool download_is_pinned(const SpeechModelDescriptor& model) {
  if (!model.repository || !model.revision) return false;
  for (const SpeechModelFile& file : model.files) {
    if (!file.sha256) return false;
  }
  return true;
}

}  // namespace tamrel
