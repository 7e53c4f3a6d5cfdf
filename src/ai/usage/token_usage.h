// Token usage: providers report prompt and completion counts in different places and under
// different names. extract_token_usage turns any provider response or stream event into one
// normalised JSON object, the token usage, with exactly these members in this order:
//   "prompt_tokens", "completion_tokens", "total_tokens" (unsigned integer or null),
//   "prompt_tokens_details": {"cached_tokens", "cache_write_tokens"},
//   "completion_tokens_details": {"reasoning_tokens"},
//   "cost" (a non-negative finite number or null).
// A count is a JSON integer that is not negative; floats (even 12.0 or 1e3), negative numbers and
// other types never count. Sums of counts saturate at the largest 64-bit value.
//
// Pure functions of their arguments; nothing here fails. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace tamrel::ai {

// The six counts of a token usage, each present only when it holds an unsigned integer.
struct TokenUsageCounts {
  std::optional<std::uint64_t> prompt;
  std::optional<std::uint64_t> completion;
  std::optional<std::uint64_t> reasoning;
  std::optional<std::uint64_t> total;
  std::optional<std::uint64_t> cached_prompt;
  std::optional<std::uint64_t> cache_write;
  friend bool operator==(const TokenUsageCounts&, const TokenUsageCounts&) = default;
};

// The four counters of a typed (event-by-event) stream; each typed usage object replaces the
// counters it names.
struct TypedUsageCounters {
  std::optional<std::uint64_t> input;
  std::optional<std::uint64_t> output;
  std::optional<std::uint64_t> cache_read;
  std::optional<std::uint64_t> cache_creation;
};

// The value at an RFC 6901 pointer made only of member names and array indexes ("/choices/0/x"),
// or null when any step is missing. Pointers are code constants: no escapes are decoded.
const json::Value* find_json_pointer(const json::Value& root, std::string_view pointer);

// `value` when it is a JSON integer of at least 0 (held as unsigned), else none.
std::optional<std::uint64_t> unsigned_json_count(const json::Value* value);

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b);

// The token usage found in a response or stream event, or none (see the precedence table in the
// source). Only when none of the seven values is found anywhere does the local-server fallback
// read llama.cpp's `timings` and verbose counters.
std::optional<json::Value> extract_token_usage(const json::Value& response);

// Folds a new token usage into the stream's usage: each member keeps its latest non-null value;
// when the new usage brings a prompt or completion count but no total, the total becomes the sum
// of the merged prompt and completion counts (null unless both are known), replacing an earlier
// total the provider reported.
void merge_stream_usage(std::optional<json::Value>& stream_usage, const json::Value& update);

// Merges `source` into `target`: null changes nothing; an object merges member by member,
// skipping null members (a null target becomes an object first); anything else replaces.
void merge_json_non_null(json::Value& target, const json::Value& source);

// The token usage of the four typed counters, or none when neither input nor output is known.
// The prompt count includes both cache counters.
std::optional<json::Value> typed_usage_to_token_usage(const TypedUsageCounters& counters);

// Applies one typed `usage` object: each of input_tokens, output_tokens, cache_read_input_tokens,
// cache_creation_input_tokens that it holds as a count replaces that counter; then, when the
// counters give a token usage, it replaces `stream_usage` as a whole.
void apply_typed_stream_usage(TypedUsageCounters& counters, std::optional<json::Value>& stream_usage,
                              const json::Value& typed_usage);

TokenUsageCounts read_token_usage_counts(const json::Value& usage);

// The summary the ledger stores for a stream that failed: {} when the attempt never received a
// body byte; otherwise {"usage"?: …, "id": text|null, "choices":[{"finish_reason": text|null}]},
// shaped like a non-streamed chat completion so the ledger reads both alike.
json::Value build_stream_response_summary(bool started, const std::optional<json::Value>& usage,
                                          const std::optional<std::string>& response_id,
                                          const std::optional<std::string>& finish_reason);

}  // namespace tamrel::ai
