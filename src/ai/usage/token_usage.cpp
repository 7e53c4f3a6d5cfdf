#include "ai/usage/token_usage.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace tamrel::ai {
namespace {

constexpr std::uint64_t kMaxCount = std::numeric_limits<std::uint64_t>::max();

// Each value comes from the first pointer of its list that holds a count.
constexpr std::array<std::string_view, 6> kPromptPointers = {
    "/usage/prompt_tokens",          "/usage/input_tokens",          "/response/usage/prompt_tokens",
    "/response/usage/input_tokens",  "/data/usage/prompt_tokens",    "/data/usage/input_tokens"};
constexpr std::array<std::string_view, 6> kCompletionPointers = {
    "/usage/completion_tokens",         "/usage/output_tokens",       "/response/usage/completion_tokens",
    "/response/usage/output_tokens",    "/data/usage/completion_tokens", "/data/usage/output_tokens"};
constexpr std::array<std::string_view, 3> kTotalPointers = {
    "/usage/total_tokens", "/response/usage/total_tokens", "/data/usage/total_tokens"};
constexpr std::array<std::string_view, 4> kCachedPointers = {
    "/usage/prompt_tokens_details/cached_tokens", "/usage/prompt_cache_hit_tokens",
    "/response/usage/prompt_tokens_details/cached_tokens", "/data/usage/prompt_tokens_details/cached_tokens"};
constexpr std::array<std::string_view, 3> kCacheWritePointers = {
    "/usage/prompt_tokens_details/cache_write_tokens", "/response/usage/prompt_tokens_details/cache_write_tokens",
    "/data/usage/prompt_tokens_details/cache_write_tokens"};
constexpr std::array<std::string_view, 3> kReasoningPointers = {
    "/usage/completion_tokens_details/reasoning_tokens",
    "/response/usage/completion_tokens_details/reasoning_tokens",
    "/data/usage/completion_tokens_details/reasoning_tokens"};
// Only the first of these that exists is read, whatever it holds.
constexpr std::array<std::string_view, 3> kCostPointers = {"/usage/cost", "/response/usage/cost", "/data/usage/cost"};

// The local-server counters, read only when no other usage value was found.
constexpr std::array<std::string_view, 4> kLocalPromptPointers = {
    "/timings/prompt_n", "/__verbose/timings/prompt_n", "/tokens_evaluated", "/__verbose/tokens_evaluated"};
constexpr std::array<std::string_view, 4> kLocalCachedPointers = {
    "/timings/cache_n", "/__verbose/timings/cache_n", "/tokens_cached", "/__verbose/tokens_cached"};
constexpr std::array<std::string_view, 4> kLocalPredictedPointers = {
    "/timings/predicted_n", "/__verbose/timings/predicted_n", "/tokens_predicted", "/__verbose/tokens_predicted"};

template <std::size_t N>
std::optional<std::uint64_t> first_count(const json::Value& root, const std::array<std::string_view, N>& pointers) {
  for (std::string_view pointer : pointers) {
    if (auto count = unsigned_json_count(find_json_pointer(root, pointer))) return count;
  }
  return std::nullopt;
}

json::Value count_or_null(std::optional<std::uint64_t> count) {
  return count ? json::Value::from_u64(*count) : json::Value();
}

std::optional<std::uint64_t> sum_when_both(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b) {
  if (!a || !b) return std::nullopt;
  return saturating_add(*a, *b);
}

std::optional<double> usable_cost(const json::Value& root) {
  for (std::string_view pointer : kCostPointers) {
    const json::Value* cost = find_json_pointer(root, pointer);
    if (cost == nullptr) continue;
    if (!cost->is_number()) return std::nullopt;
    const double value = cost->to_f64();
    if (!std::isfinite(value) || value < 0.0) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

json::Value make_token_usage(std::optional<std::uint64_t> prompt, std::optional<std::uint64_t> completion,
                             std::optional<std::uint64_t> total, json::Value cached,
                             std::optional<std::uint64_t> cache_write, std::optional<std::uint64_t> reasoning,
                             std::optional<double> cost) {
  json::Object usage;
  usage.append_unchecked("prompt_tokens", count_or_null(prompt));
  usage.append_unchecked("completion_tokens", count_or_null(completion));
  usage.append_unchecked("total_tokens", count_or_null(total));
  usage.append_unchecked("prompt_tokens_details", json::Value(json::Object{{"cached_tokens", std::move(cached)},
                                                                           {"cache_write_tokens", count_or_null(cache_write)}}));
  usage.append_unchecked("completion_tokens_details",
                         json::Value(json::Object{{"reasoning_tokens", count_or_null(reasoning)}}));
  usage.append_unchecked("cost", cost ? json::Value(*cost) : json::Value());
  return json::Value(std::move(usage));
}

std::optional<json::Value> local_server_usage(const json::Value& response) {
  const auto prompt = first_count(response, kLocalPromptPointers);
  const std::uint64_t cached = first_count(response, kLocalCachedPointers).value_or(0);
  const auto predicted = first_count(response, kLocalPredictedPointers);
  if (!prompt && !predicted) return std::nullopt;
  const auto prompt_with_cache = prompt ? std::optional(saturating_add(*prompt, cached)) : std::nullopt;
  return make_token_usage(prompt_with_cache, predicted, sum_when_both(prompt_with_cache, predicted),
                          json::Value::from_u64(cached), std::nullopt, std::nullopt, std::nullopt);
}

}  // namespace

const json::Value* find_json_pointer(const json::Value& root, std::string_view pointer) {
  const json::Value* current = &root;
  while (!pointer.empty()) {
    if (pointer.front() != '/') return nullptr;
    pointer.remove_prefix(1);
    const std::size_t end = pointer.find('/');
    const std::string_view token = pointer.substr(0, end);
    pointer = end == std::string_view::npos ? std::string_view() : pointer.substr(end);
    if (const json::Object* object = current->if_object()) {
      current = object->find(token);
    } else if (const json::Array* array = current->if_array()) {
      std::size_t index = 0;
      const auto [rest, error] = std::from_chars(token.data(), token.data() + token.size(), index);
      if (error != std::errc() || rest != token.data() + token.size() || token.empty() || index >= array->size()) {
        return nullptr;
      }
      current = &(*array)[index];
    } else {
      return nullptr;
    }
    if (current == nullptr) return nullptr;
  }
  return current;
}

std::optional<std::uint64_t> unsigned_json_count(const json::Value* value) {
  if (value == nullptr) return std::nullopt;
  if (value->kind() == json::Value::Kind::Unsigned) return value->as_u64();
  if (value->kind() == json::Value::Kind::Signed && value->as_i64() >= 0) {
    return static_cast<std::uint64_t>(value->as_i64());
  }
  return std::nullopt;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > kMaxCount - b ? kMaxCount : a + b; }

std::optional<json::Value> extract_token_usage(const json::Value& response) {
  const auto prompt = first_count(response, kPromptPointers);
  const auto completion = first_count(response, kCompletionPointers);
  auto total = first_count(response, kTotalPointers);
  const auto cached = first_count(response, kCachedPointers);
  const auto cache_write = first_count(response, kCacheWritePointers);
  const auto reasoning = first_count(response, kReasoningPointers);
  const auto cost = usable_cost(response);
  const bool found = prompt || completion || total || cached || cache_write || reasoning || cost;
  if (!found) return local_server_usage(response);
  if (!total) total = sum_when_both(prompt, completion);
  return make_token_usage(prompt, completion, total, count_or_null(cached), cache_write, reasoning, cost);
}

void merge_json_non_null(json::Value& target, const json::Value& source) {
  if (source.is_null()) return;
  const json::Object* members = source.if_object();
  if (members == nullptr) {
    target = source;
    return;
  }
  if (target.is_null()) target = json::Value::object();
  for (const auto& [name, value] : *members) {
    if (value.is_null()) continue;
    merge_json_non_null(target[name], value);
  }
}

void merge_stream_usage(std::optional<json::Value>& stream_usage, const json::Value& update) {
  if (!stream_usage) {
    stream_usage = update;
    return;
  }
  const bool brings_count = (update.find("prompt_tokens") != nullptr && !update.find("prompt_tokens")->is_null()) ||
                            (update.find("completion_tokens") != nullptr && !update.find("completion_tokens")->is_null());
  const json::Value* update_total = update.find("total_tokens");
  const bool lacks_total = update_total == nullptr || update_total->is_null();
  merge_json_non_null(*stream_usage, update);
  if (lacks_total && brings_count) {
    const auto total = sum_when_both(unsigned_json_count(stream_usage->find("prompt_tokens")),
                                     unsigned_json_count(stream_usage->find("completion_tokens")));
    (*stream_usage)["total_tokens"] = count_or_null(total);
  }
}

std::optional<json::Value> typed_usage_to_token_usage(const TypedUsageCounters& counters) {
  if (!counters.input && !counters.output) return std::nullopt;
  std::optional<std::uint64_t> prompt;
  if (counters.input) {
    prompt = saturating_add(saturating_add(*counters.input, counters.cache_read.value_or(0)),
                            counters.cache_creation.value_or(0));
  }
  return make_token_usage(prompt, counters.output, sum_when_both(prompt, counters.output),
                          count_or_null(counters.cache_read), counters.cache_creation, std::nullopt, std::nullopt);
}

void apply_typed_stream_usage(TypedUsageCounters& counters, std::optional<json::Value>& stream_usage,
                              const json::Value& typed_usage) {
  const auto replace = [&](std::optional<std::uint64_t>& counter, std::string_view name) {
    if (auto count = unsigned_json_count(typed_usage.find(name))) counter = count;
  };
  replace(counters.input, "input_tokens");
  replace(counters.output, "output_tokens");
  replace(counters.cache_read, "cache_read_input_tokens");
  replace(counters.cache_creation, "cache_creation_input_tokens");
  if (auto usage = typed_usage_to_token_usage(counters)) stream_usage = std::move(*usage);
}

TokenUsageCounts read_token_usage_counts(const json::Value& usage) {
  return TokenUsageCounts{
      .prompt = unsigned_json_count(find_json_pointer(usage, "/prompt_tokens")),
      .completion = unsigned_json_count(find_json_pointer(usage, "/completion_tokens")),
      .reasoning = unsigned_json_count(find_json_pointer(usage, "/completion_tokens_details/reasoning_tokens")),
      .total = unsigned_json_count(find_json_pointer(usage, "/total_tokens")),
      .cached_prompt = unsigned_json_count(find_json_pointer(usage, "/prompt_tokens_details/cached_tokens")),
      .cache_write = unsigned_json_count(find_json_pointer(usage, "/prompt_tokens_details/cache_write_tokens")),
  };
}

json::Value build_stream_response_summary(bool started, const std::optional<json::Value>& usage,
                                          const std::optional<std::string>& response_id,
                                          const std::optional<std::string>& finish_reason) {
  json::Object summary;
  if (!started) return json::Value(std::move(summary));
  if (usage) summary.append_unchecked("usage", *usage);
  summary.append_unchecked("id", response_id ? json::Value(*response_id) : json::Value());
  json::Object choice{{"finish_reason", finish_reason ? json::Value(*finish_reason) : json::Value()}};
  summary.append_unchecked("choices", json::Value(json::Array{json::Value(std::move(choice))}));
  return json::Value(std::move(summary));
}

}  // namespace tamrel::ai
