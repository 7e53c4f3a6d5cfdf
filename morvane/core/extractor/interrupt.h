// Time limits and cancellation of one extraction. Extraction runs as plain calls on the caller's
// thread, and a running call cannot be abandoned, so the time limit is a deadline the work checks
// for itself: with_extraction_timeout puts a deadline in force for the work it runs, and
// check_interrupt, called just before an extractor starts, inside every extractor loop and
// between pipeline steps, ends the work with Timeout once that deadline has passed (setting the
// request's cancellation flag) or with Cancelled once someone else has set the flag. Work that
// finishes or fails before its first check returns its own outcome.
//
// Nested extractions (documents embedded in documents) keep the outer deadline: the earliest
// deadline in force counts, with its own limit. Any thread may check; the flag is atomic and the
// deadline immutable.
#pragma once

#include <cstdint>
#include <functional>

#include "morvane/core/config/extraction_config.h"
#include "morvane/core/error/extraction_error.h"
#include "morvane/types/extracted_document.h"

namespace morvane {

// Extractor loops check at least this often.
inline constexpr std::uint32_t kInterruptCheckInterval = 4096;

// Timeout{elapsed since the deadline's start, its limit} once the deadline in force has passed
// (the cancellation flag is set then, when there is one); else Cancelled when the flag is set;
// else success.
Result<void> check_interrupt(const ExtractionConfig& config);

// Counts loop iterations and checks every kInterruptCheckInterval of them.
class InterruptCounter {
 public:
  explicit InterruptCounter(const ExtractionConfig& config) : config_(&config) {}
  Result<void> tick() {
    if (++count_ < kInterruptCheckInterval) return {};
    count_ = 0;
    return check_interrupt(*config_);
  }

 private:
  const ExtractionConfig* config_;
  std::uint32_t count_ = 0;
};

// Gives a configuration that has `extraction_timeout_secs` but no `cancel_token` a new, unset
// token; does nothing otherwise.
void ensure_cancel_token(ExtractionConfig& config);

// Runs `operation` with `config`, or, when `extraction_timeout_secs` is set, with a copy that has
// a cancellation token and the deadline start + limit in force (unless an earlier one already
// is; a deadline too far away to represent is none). Returns the operation's outcome, whatever it
// is: a Timeout comes from the operation's own checks.
Result<ExtractedDocument> with_extraction_timeout(
    const ExtractionConfig& config,
    const std::function<Result<ExtractedDocument>(const ExtractionConfig&)>& operation);

}  // namespace morvane
