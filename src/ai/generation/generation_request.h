// Generation requests: one row of `generation_requests` per physical provider request inside a
// generation operation, inserted 'started' just before the request goes out and closed exactly
// once — with the provider's response (usage, cost, response id, finish reason and a
// content-free size summary under `$.response`), with a failure code, or as interrupted. Every
// closing statement is guarded by status='started', so the first closing write wins. The row's
// payload record is extended path by path afterwards (patch_generation_request_payload), closed
// rows included.
//
// GenerationRequestRecord is held by the one task that sends its request. Statements run through
// the database wrapper; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ai/generation/generation_scope.h"
#include "base/command_error.h"
#include "base/json/value.h"
#include "database/database.h"

namespace tamrel::ai {

// Inserts the 'started' row in one BEGIN IMMEDIATE transaction: attempt = the highest attempt of
// (operation, stage, request key) + 1; the model is kept to its first 256 characters (model ids
// may be longer than the column allows); max_output_tokens capped at 2^63−1. Returns the new id.
Result<std::string> insert_generation_request(const database::Database& database, std::string_view operation_id,
                                              std::string_view stage, std::string_view request_key,
                                              std::string_view provider, std::string_view model,
                                              const json::Value& payload, std::uint64_t max_output_tokens);

// Closes a started row with `status` ('failed' with a code, 'interrupted' without); the code is
// kept to its first 80 characters, unsanitised. A row no longer started is left alone.
Result<void> finish_generation_request(const database::Database& database, std::string_view status,
                                       std::optional<std::string_view> error_code, std::string_view request_id);

// The closing values a caller derived from the response (see record_provider_response_usage).
struct GenerationResponseCounts {
  std::optional<std::int64_t> output_tokens;
  std::optional<std::int64_t> reasoning_tokens;
  std::optional<std::int64_t> total_tokens;
  std::optional<double> cost;
};

// The one closing UPDATE of a started row from a provider response: the clock is read once the
// connection lock is held ("invalid_system_clock" runs no statement); input, cached and cache
// write tokens come from `usage`, the id (≤ 256 characters) and finish reason (≤ 80) from the
// response when they are strings, and `$.response` becomes the reply's size summary.
Result<void> record_generation_response(const database::Database& database, std::string_view request_id,
                                        const json::Value& response, const std::optional<json::Value>& usage,
                                        const GenerationResponseCounts& counts,
                                        std::optional<std::string_view> error_code);

// Sets `path` of the row's payload record to `value` (json_set: created or replaced), whatever the
// row's status; a request of another operation is left alone. `path` must be a code constant.
Result<void> patch_generation_request_payload(const database::Database& database, std::string_view path,
                                              const json::Value& value, std::string_view request_id,
                                              std::string_view operation_id);

// A ledger count: a JSON integer from 0 to 2^63−1; anything else is absent.
std::optional<std::int64_t> ledger_token_count(const json::Value* value);

// The handle of one open request row. Closed at most once: by record_provider_response_usage, or
// by mark_finished followed by the caller's own finish_generation_request. Released open, the row
// ends 'interrupted' without an error code. Move-only; one task at a time.
class GenerationRequestRecord {
 public:
  GenerationRequestRecord(GenerationScope scope, std::string request_id)
      : scope_(std::move(scope)), request_id_(std::move(request_id)) {}
  GenerationRequestRecord(GenerationRequestRecord&& other) noexcept;
  GenerationRequestRecord& operator=(GenerationRequestRecord&&) = delete;
  GenerationRequestRecord(const GenerationRequestRecord&) = delete;
  GenerationRequestRecord& operator=(const GenerationRequestRecord&) = delete;
  ~GenerationRequestRecord();

  [[nodiscard]] const GenerationScope& scope() const { return scope_; }
  [[nodiscard]] const std::string& request_id() const { return request_id_; }
  [[nodiscard]] bool finished() const { return finished_; }
  // Marks the record closed; the caller closes the row itself.
  void mark_finished() { finished_ = true; }

  // Closes the row from the provider's response. Output and reasoning tokens missing from the
  // usage count as 0 when `missing_counts_are_zero` (embedding and speech), else stay absent; the
  // total is the reported one, else prompt + output (saturating) when both are known; the cost
  // only when finite and not negative. An error code closes the row 'failed'. Ledger failures
  // are logged, never returned.
  void record_provider_response_usage(const json::Value& response, bool missing_counts_are_zero,
                                      std::optional<std::string_view> error_code);

 private:
  GenerationScope scope_;
  std::string request_id_;
  bool finished_ = false;
};

}  // namespace tamrel::ai
