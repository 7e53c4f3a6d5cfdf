#include "ai/generation/document_usage_samples.h"

#include <algorithm>
#include <limits>

#include "database/sqlite_error_mapping.h"

namespace tamrel::ai {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kMinimumRatio = 1000;
constexpr std::uint64_t kMaximumRatio = 8000;
constexpr std::uint64_t kMaximumPerImage = 8192;

std::uint64_t saturating_multiply(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > kMax / a) return kMax;
  return a * b;
}

std::uint64_t ceiling_divide(std::uint64_t numerator, std::uint64_t denominator) {
  return numerator / denominator + (numerator % denominator != 0 ? 1 : 0);
}

bool has_no_negative(const UsageSample& sample) {
  return sample.estimated_source_tokens >= 0 && sample.image_count >= 0 && sample.prompt_tokens >= 0;
}

std::uint64_t sample_ratio(const UsageSample& sample) {
  const auto source = static_cast<std::uint64_t>(sample.estimated_source_tokens);
  return ceiling_divide(saturating_multiply(static_cast<std::uint64_t>(sample.prompt_tokens), 1000),
                        std::max<std::uint64_t>(source, 1));
}

}  // namespace

std::vector<std::uint64_t> text_sample_prompt_ratios(std::span<const UsageSample> samples) {
  std::vector<std::uint64_t> ratios;
  for (const UsageSample& sample : samples) {
    if (has_no_negative(sample) && sample.image_count == 0) ratios.push_back(sample_ratio(sample));
  }
  return ratios;
}

std::vector<std::uint64_t> all_sample_prompt_ratios(std::span<const UsageSample> samples) {
  std::vector<std::uint64_t> ratios;
  for (const UsageSample& sample : samples) {
    if (has_no_negative(sample)) ratios.push_back(sample_ratio(sample));
  }
  return ratios;
}

std::vector<std::uint64_t> image_sample_token_estimates(std::span<const UsageSample> samples, std::uint64_t ratio) {
  std::vector<std::uint64_t> estimates;
  for (const UsageSample& sample : samples) {
    if (!has_no_negative(sample) || sample.image_count == 0) continue;
    const std::uint64_t text = ceiling_divide(
        saturating_multiply(static_cast<std::uint64_t>(sample.estimated_source_tokens), ratio), 1000);
    const auto prompt = static_cast<std::uint64_t>(sample.prompt_tokens);
    estimates.push_back((prompt > text ? prompt - text : 0) / static_cast<std::uint64_t>(sample.image_count));
  }
  return estimates;
}

std::uint64_t median_of_counts(std::vector<std::uint64_t> values) {
  if (values.empty()) return 0;
  std::ranges::sort(values);
  const std::size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return values[middle];
  const std::uint64_t a = values[middle - 1];
  const std::uint64_t b = values[middle];
  const std::uint64_t sum = a > kMax - b ? kMax : a + b;
  return sum / 2;
}

DocumentUsageCalibration calibrate_document_usage(std::span<const UsageSample> samples) {
  DocumentUsageCalibration calibration;
  calibration.sample_count = samples.size();
  std::vector<std::uint64_t> ratios = text_sample_prompt_ratios(samples);
  if (ratios.empty()) ratios = all_sample_prompt_ratios(samples);
  if (!ratios.empty()) {
    calibration.prompt_tokens_per_thousand_source_tokens =
        std::clamp(median_of_counts(std::move(ratios)), kMinimumRatio, kMaximumRatio);
  }
  std::vector<std::uint64_t> per_image =
      image_sample_token_estimates(samples, calibration.prompt_tokens_per_thousand_source_tokens);
  if (!per_image.empty()) {
    calibration.prompt_tokens_per_image = std::min(median_of_counts(std::move(per_image)), kMaximumPerImage);
  }
  return calibration;
}

Result<DocumentUsageCalibration> load_document_usage_samples(const database::Database& database,
                                                             std::string_view provider_kind, std::string_view model_id) {
  auto samples = database::with_connection(database, [&](sqlite::Connection& connection) -> Result<std::vector<UsageSample>> {
    auto exists = sqlite::query_single_value(
        connection,
        "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'ai_document_usage_samples')",
        &sqlite::Statement::read_bool);
    if (!exists) return std::unexpected(database::database_error(exists.error()));
    std::vector<UsageSample> read;
    if (!*exists) return read;
    auto statement = connection.prepare(
        "SELECT estimated_source_tokens, image_count, prompt_tokens FROM ai_document_usage_samples "
        "WHERE provider_kind = ?1 AND model_id = ?2 AND estimated_source_tokens > 0 AND prompt_tokens > 0 "
        "ORDER BY created_at DESC, id DESC LIMIT ?3");
    if (!statement) return std::unexpected(database::database_error(statement.error()));
    if (auto bound = statement->bind_all(provider_kind, model_id, static_cast<std::int64_t>(kMaximumUsageSamples));
        !bound) {
      return std::unexpected(database::database_error(bound.error()));
    }
    while (true) {
      auto stepped = statement->step();
      if (!stepped) return std::unexpected(database::database_error(stepped.error()));
      if (!*stepped) break;
      auto source = statement->read_int64(0);
      auto images = statement->read_int64(1);
      auto prompt = statement->read_int64(2);
      if (!source || !images || !prompt) {
        return std::unexpected(database::database_error(!source ? source.error() : !images ? images.error() : prompt.error()));
      }
      read.push_back(UsageSample{*source, *images, *prompt});
    }
    return read;
  });
  if (!samples) return std::unexpected(std::move(samples.error()));
  return calibrate_document_usage(*samples);
}

}  // namespace tamrel::ai
