#include "morvane/core/extractor/interrupt.h"

#include <chrono>
#include <limits>

namespace morvane {
namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t whole_milliseconds(Clock::duration elapsed) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

std::uint64_t saturating_ms(std::uint64_t seconds) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  return seconds > kMax / 1000 ? kMax : seconds * 1000;
}

}  // namespace

Result<void> check_interrupt(const ExtractionConfig& config) {
  if (config.deadline) {
    const auto now = Clock::now();
    if (now >= config.deadline->expires_at) {
      if (config.cancel_token) config.cancel_token->cancel();
      return std::unexpected(ExtractionError::timeout(
          whole_milliseconds(now - config.deadline->start), config.deadline->limit_ms));
    }
  }
  if (config.cancel_token && config.cancel_token->is_cancelled()) {
    return std::unexpected(ExtractionError::cancelled());
  }
  return {};
}

void ensure_cancel_token(ExtractionConfig& config) {
  if (config.extraction_timeout_secs && !config.cancel_token) {
    config.cancel_token = std::make_shared<CancellationFlag>();
  }
}

Result<ExtractedDocument> with_extraction_timeout(
    const ExtractionConfig& config,
    const std::function<Result<ExtractedDocument>(const ExtractionConfig&)>& operation) {
  if (!config.extraction_timeout_secs) return operation(config);
  const std::uint64_t seconds = *config.extraction_timeout_secs;
  ExtractionConfig limited = config;
  ensure_cancel_token(limited);

  const auto start = Clock::now();
  // The deadline exists only when start + limit fits the clock.
  using Seconds = std::chrono::duration<std::uint64_t>;
  const auto headroom = std::chrono::duration_cast<Seconds>(Clock::time_point::max() - start);
  if (seconds <= headroom.count()) {
    const auto expires_at = start + std::chrono::duration_cast<Clock::duration>(Seconds(seconds));
    if (!limited.deadline || expires_at < limited.deadline->expires_at) {
      limited.deadline = std::make_shared<const ExtractionDeadline>(
          ExtractionDeadline{start, expires_at, saturating_ms(seconds)});
    }
  }
  return operation(limited);
}

}  // namespace morvane
