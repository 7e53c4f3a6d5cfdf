// Document usage calibration: the per-sample computations with their worked values and
// saturation, the median and clamps, and the loader's bounds (newest 96, matching model only,
// defaults without samples or without the table).
#include "ai/generation/document_usage_samples.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <limits>
#include <vector>

#include "ledger_test_library.h"

namespace tamrel::ai {
namespace {

using Calibration = ai::DocumentUsageCalibration;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t kMaxSigned = std::numeric_limits<std::int64_t>::max();

class DocumentUsageCalibration : public testing::LedgerTest {
 protected:
  void add_sample(std::string_view provider, std::string_view model, std::int64_t source, std::int64_t images,
                  std::int64_t prompt, std::int64_t created_at) {
    run_sql(fmt::format("INSERT INTO ai_document_usage_samples (provider_kind, model_id, task_kind, source_format, "
                        "source_unit_count, source_text_chars, estimated_source_tokens, image_count, max_output_tokens, "
                        "prompt_tokens, completion_tokens, reasoning_tokens, created_at) VALUES ('{}','{}','t','pdf',1,1,{},{},1,{},1,0,{})",
                        provider, model, source, images, prompt, created_at));
  }
};

TEST_F(DocumentUsageCalibration, PerSampleComputationsSaturate) {
  const std::vector<UsageSample> samples = {
      {1000, 0, 1600}, {3, 0, 10}, {0, 0, 5}, {1000, 2, 2600}, {1000, 4, 1000}, {-1, 0, 5}, {5, -1, 5}, {5, 0, -1}};
  EXPECT_EQ(text_sample_prompt_ratios(samples), (std::vector<std::uint64_t>{1600, 3334, 5000}));
  EXPECT_EQ(all_sample_prompt_ratios(samples), (std::vector<std::uint64_t>{1600, 3334, 5000, 2600, 1000}));
  EXPECT_EQ(image_sample_token_estimates(samples, 1600), (std::vector<std::uint64_t>{500, 0}));

  const std::vector<UsageSample> overflow = {{7, 0, kMaxSigned}, {kMaxSigned, 1, 5}};
  EXPECT_EQ(text_sample_prompt_ratios(overflow), (std::vector<std::uint64_t>{kMax / 7 + 1}));
  EXPECT_EQ(image_sample_token_estimates(overflow, 8000), (std::vector<std::uint64_t>{0}));
  EXPECT_TRUE(text_sample_prompt_ratios({}).empty());
}

TEST_F(DocumentUsageCalibration, MedianAndClamps) {
  EXPECT_EQ(median_of_counts({1200, 1301}), 1250u);
  EXPECT_EQ(median_of_counts({kMax, kMax}), kMax / 2);
  EXPECT_EQ(median_of_counts({5, 1, 3}), 3u);
  const auto calibrate = [](std::vector<UsageSample> samples) { return calibrate_document_usage(samples); };
  EXPECT_EQ(calibrate({}), (Calibration{1600, 0, 0}));
  EXPECT_EQ(calibrate({{1000, 0, 1500}}), (Calibration{1500, 0, 1}));
  EXPECT_EQ(calibrate({{1000, 0, 500}}), (Calibration{1000, 0, 1}));
  EXPECT_EQ(calibrate({{1000, 0, 10000}}), (Calibration{8000, 0, 1}));
  EXPECT_EQ(calibrate({{1000, 0, 2000}, {1000, 2, 5000}}), (Calibration{2000, 1500, 2}));
  EXPECT_EQ(calibrate({{1000, 2, 5000}}), (Calibration{5000, 0, 1}));
  EXPECT_EQ(calibrate({{1000, 0, 1000}, {1, 1, 12000}}), (Calibration{1000, 8192, 2}));
}

TEST_F(DocumentUsageCalibration, ReadsTheNewestMatchingSamples) {
  EXPECT_EQ(load_document_usage_samples(library_, "openai", "m").value(), (Calibration{1600, 0, 0}));
  for (int i = 0; i < 96; ++i) add_sample("openai", "m", 1000, 0, 2000, 100);  // newest, same time: higher ids
  add_sample("openai", "m", 1000, 0, 7000, 1);                                 // the 97th, oldest: not read
  add_sample("openai", "other", 1000, 0, 7000, 500);
  add_sample("claude", "m", 1000, 0, 7000, 500);
  add_sample("openai", "m", 0, 0, 7000, 500);
  add_sample("openai", "m", 1000, 0, 0, 500);
  EXPECT_EQ(load_document_usage_samples(library_, "openai", "m").value(), (Calibration{2000, 0, 96}));

  run_sql("DROP TABLE ai_document_usage_samples");
  EXPECT_EQ(load_document_usage_samples(library_, "openai", "m").value(), (Calibration{1600, 0, 0}));
}

}  // namespace
}  // namespace tamrel::ai
