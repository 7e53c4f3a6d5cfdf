// Runs of engine_extract on their own thread: polling, cancellation of a long extraction, and
// the single hand-out of the outcome.
#include <gtest/gtest.h>

#include <thread>

#include "fake_plugins.h"
#include "morvane/core/extractor/interrupt.h"
#include "morvane/engine/run_handle.h"

namespace morvane {
namespace {

using testing::FakeExtractor;

constexpr std::string_view kFakeType = "application/pdf";

DocumentExtractorInput fake_type_input() {
  DocumentExtractorInput input;
  input.kind = ExtractorInputKind::Bytes;
  input.bytes = std::vector<std::uint8_t>{'x'};
  input.mime_type = std::string(kFakeType);
  return input;
}

class MorvaneRunHandle : public ::testing::Test {
 protected:
  // An extraction that runs until its request is cancelled (or a minute has passed).
  void register_endless_extractor() {
    auto extractor = std::make_shared<FakeExtractor>(
        "endless-extractor", std::vector<std::string>{std::string(kFakeType)}, 10);
    extractor->body = [](auto, auto, const ExtractionConfig& config) -> Result<InternalDocument> {
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
      while (std::chrono::steady_clock::now() < give_up) {
        if (auto go_on = check_interrupt(config); !go_on) return std::unexpected(go_on.error());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return testing::paragraph_document("finished");
    };
    registrations_.add(extractor);
  }

  testing::GlobalRegistrations registrations_;
  std::shared_ptr<const ExtractionEngine> engine_ = ExtractionEngine::create();
};

TEST_F(MorvaneRunHandle, CancelEndsALongExtractionWithCancelled) {
  register_endless_extractor();
  auto run = start_engine_extract(engine_, fake_type_input(), ExtractionConfig{});
  ASSERT_TRUE(run);
  EXPECT_FALSE((*run)->wait_for(std::chrono::milliseconds(50))) << "still running";
  (*run)->cancel();
  const auto result = (*run)->get();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ExtractionError::Kind::Cancelled);
  const auto again = (*run)->get();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind(), ExtractionError::Kind::Other);
}

TEST_F(MorvaneRunHandle, ACallersFlagIsTheOneCancelled) {
  register_endless_extractor();
  ExtractionConfig config;
  config.cancel_token = std::make_shared<CancellationFlag>();
  auto run = start_engine_extract(engine_, fake_type_input(), config);
  ASSERT_TRUE(run);
  config.cancel_token->cancel();
  EXPECT_TRUE((*run)->wait_for(std::chrono::seconds(30)));
  EXPECT_EQ((*run)->get().error().kind(), ExtractionError::Kind::Cancelled);
}

TEST_F(MorvaneRunHandle, AFinishedRunHandsOutItsResult) {
  auto input = fake_type_input();
  input.mime_type = "text/plain";
  input.bytes = std::vector<std::uint8_t>{'h', 'i'};
  auto run = start_engine_extract(engine_, std::move(input), ExtractionConfig{});
  ASSERT_TRUE(run);
  EXPECT_TRUE((*run)->wait_for(std::chrono::seconds(30)));
  const auto result = (*run)->get();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->results.at(0).content, "hi");
}

TEST_F(MorvaneRunHandle, DroppingAHandleCancelsAndWaitsForTheRun) {
  register_endless_extractor();
  const auto started = std::chrono::steady_clock::now();
  {
    auto run = start_engine_extract(engine_, fake_type_input(), ExtractionConfig{});
    ASSERT_TRUE(run);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

}  // namespace
}  // namespace morvane
