// Document usage calibration: how many prompt tokens a provider kind and model actually count per
// thousand estimated source tokens, and per image, from the newest measured samples in
// `ai_document_usage_samples` (a table the system reads but never writes). Without samples, or
// without the table, the defaults hold: 1,600 per thousand and 0 per image.
//
// The per-sample computations are pure and saturating; the loader is one read through the
// database wrapper outside any transaction. Any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "database/database.h"

namespace tamrel::ai {

inline constexpr std::uint64_t kDefaultPromptTokensPerThousand = 1600;
inline constexpr std::size_t kMaximumUsageSamples = 96;

struct DocumentUsageCalibration {
  std::uint64_t prompt_tokens_per_thousand_source_tokens = kDefaultPromptTokensPerThousand;  // 1,000 to 8,000
  std::uint64_t prompt_tokens_per_image = 0;                                                 // at most 8,192
  std::uint64_t sample_count = 0;                                                            // at most 96
  friend bool operator==(const DocumentUsageCalibration&, const DocumentUsageCalibration&) = default;
};

// One sample as stored, newest first.
struct UsageSample {
  std::int64_t estimated_source_tokens = 0;
  std::int64_t image_count = 0;
  std::int64_t prompt_tokens = 0;
};

// ceil(P × 1000 ÷ max(S, 1)) of each image-free sample with no negative value.
std::vector<std::uint64_t> text_sample_prompt_ratios(std::span<const UsageSample> samples);
// The same ratio of every sample with no negative value.
std::vector<std::uint64_t> all_sample_prompt_ratios(std::span<const UsageSample> samples);
// For each sample with images: (P − ceil(S × ratio ÷ 1000), floored at 0) ÷ N.
std::vector<std::uint64_t> image_sample_token_estimates(std::span<const UsageSample> samples, std::uint64_t ratio);

// The middle value; for an even count the floor of the two middle values' (saturating) mean.
std::uint64_t median_of_counts(std::vector<std::uint64_t> values);

// The calibration of the samples as read (at most the 96 newest).
DocumentUsageCalibration calibrate_document_usage(std::span<const UsageSample> samples);

Result<DocumentUsageCalibration> load_document_usage_samples(const database::Database& database,
                                                             std::string_view provider_kind, std::string_view model_id);

}  // namespace tamrel::ai
