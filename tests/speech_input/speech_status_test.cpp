// The speech-input and device-voice statuses: catalog sums, the install registry lookup, the
// exact JSON the status commands answer, and the recognition failure.
#include <gtest/gtest.h>

#include "diagnostic_log_capture.h"
#include "speech_input/speech_input_status.h"

namespace tamrel {
namespace {

TEST(SpeechStatus, FreshStatusesAnswerTheCatalogAndNoInstall) {
  ModelInstallRegistry registry;
  EXPECT_EQ(json::encode(speech_input_model_status(registry)),
            R"j({"supported":false,"modelLabel":"Moonshine v2 (English)","downloadBytes":141300566,)j"
            R"j("installed":false,"installingBytes":null,"installError":null})j");
  EXPECT_EQ(json::encode(device_voices_view(registry)),
            R"j({"supported":false,"models":[{"modelId":"device/kokoro-v1.0","label":"Kokoro","summary":)j"
            R"j("Natural American and British English voices. On an older computer the first words of a part can )j"
            R"j(take a few seconds.","downloadBytes":353762203,"sample":"/voices/device/kokoro.mp3","installed":false,)j"
            R"j("installingBytes":null,"installError":null}]})j");
  std::string written = "[";
  write_speech_input_status(speech_input_model_status(registry), written);
  EXPECT_EQ(written, "[" + json::encode(speech_input_model_status(registry)));
}

TEST(SpeechStatus, RegistryEntriesShowOnlyUnderTheirOwnModel) {
  const struct {
    const char* name;
    std::string model_id;
    ModelInstallState state;
    ModelInstallState speech_shows;
    ModelInstallState voice_shows;
  } cases[] = {
      {"speech download running", "moonshine-v2-base-en-2026-02-27", {1000, std::nullopt}, {1000, std::nullopt}, {}},
      {"voice install failed", "device/kokoro-v1.0", {std::nullopt, "The file did not match."}, {},
       {std::nullopt, "The file did not match."}},
      {"another model", "moonshine-v2-base-en", {5, "x"}, {}, {}},
  };
  for (const auto& c : cases) {
    ModelInstallRegistry registry;
    registry.set_state(c.model_id, c.state);
    const SpeechInputStatus speech = speech_input_model_status(registry);
    EXPECT_EQ((ModelInstallState{speech.installing_bytes, speech.install_error}), c.speech_shows) << c.name;
    const DeviceVoiceStatus voice = device_voices_view(registry).models.at(0);
    EXPECT_EQ((ModelInstallState{voice.installing_bytes, voice.install_error}), c.voice_shows) << c.name;
    EXPECT_FALSE(speech.installed || voice.installed) << c.name;
  }

  ModelInstallRegistry poisoned;
  poisoned.set_state("moonshine-v2-base-en-2026-02-27", {7, "failed"});
  poisoned.poison_for_testing();
  EXPECT_EQ(speech_input_model_status(poisoned).installing_bytes, std::nullopt);
  EXPECT_EQ(speech_input_model_status(poisoned).install_error, std::nullopt);
}

TEST(SpeechStatus, CatalogHoldsNothingADownloadCouldUse) {
  EXPECT_FALSE(download_is_pinned(kSpeechInputModel));
  for (const auto& voice : kDeviceVoices) EXPECT_FALSE(download_is_pinned(voice.model));
}

TEST(SpeechStatus, RecognitionFailureLogsTheDetailAndAnswersTheFixedSentence) {
  testing::DiagnosticLogCapture capture;
  const CommandError error = speech_recognition_failure("engine stopped: token 17");
  EXPECT_EQ(error, CommandError("speech_recognition_failed", "The recording could not be turned into text."));
  const auto events = capture.events("speech_recognition_failed");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(*events[0].find("level"), json::Value("warn"));
  EXPECT_EQ(*events[0].find("target"), json::Value("tamrel.speech_input"));
  EXPECT_EQ(json::write(*events[0].find("fields")), R"({"detail":"engine stopped: token 17"})");
}

}  // namespace
}  // namespace tamrel
