// Token usage normalisation: the precedence of usage locations, what counts as a count, the
// cost's first-pointer rule, the local-server fallback, stream merging (chunked and typed) and
// the failed-stream summary.
#include "ai/usage/token_usage.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json/json.h"

namespace tamrel::ai {
namespace {

json::Value parsed(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : json::Value();
}

// "prompt|completion|total|cached|cacheWrite|reasoning|cost" with "-" for null, or "none".
std::string usage_line(std::string_view response) {
  auto usage = extract_token_usage(parsed(response));
  if (!usage) return "none";
  const TokenUsageCounts counts = read_token_usage_counts(*usage);
  const auto text = [](std::optional<std::uint64_t> v) { return v ? std::to_string(*v) : std::string("-"); };
  const json::Value* cost = usage->find("cost");
  return text(counts.prompt) + "|" + text(counts.completion) + "|" + text(counts.total) + "|" +
         text(counts.cached_prompt) + "|" + text(counts.cache_write) + "|" + text(counts.reasoning) + "|" +
         (cost->is_null() ? std::string("-") : json::write(*cost));
}

TEST(TokenUsageNormalisation, ReadsEachValueFromItsFirstUsableLocation) {
  struct Case {
    const char* response;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"usage":{"input_tokens":12,"output_tokens":3}})", "12|3|15|-|-|-|-"},
      {R"({"usage":{"prompt_tokens":1.5},"response":{"usage":{"prompt_tokens":9}}})", "9|-|-|-|-|-|-"},
      {R"({"usage":{"prompt_tokens":12.0,"completion_tokens":1e3}})", "none"},
      {R"({"usage":{"prompt_tokens":-3,"completion_tokens":"4"}})", "none"},
      {R"({"usage":{"prompt_tokens":100,"completion_tokens":20,"total_tokens":7}})", "100|20|7|-|-|-|-"},
      {R"({"data":{"usage":{"prompt_tokens":5,"completion_tokens_details":{"reasoning_tokens":2}}}})",
       "5|-|-|-|-|2|-"},
      {R"({"usage":{"prompt_tokens":50,"prompt_cache_hit_tokens":40}})", "50|-|-|40|-|-|-"},
      {R"({"usage":{"prompt_tokens_details":{"cached_tokens":7,"cache_write_tokens":9},"prompt_cache_hit_tokens":40}})",
       "-|-|-|7|9|-|-"},
      {R"({"usage":{"total_tokens":0}})", "-|-|0|-|-|-|-"},
      {R"({"usage":{"total_tokens":0},"timings":{"prompt_n":100}})", "-|-|0|-|-|-|-"},
      {R"({"usage":{"prompt_tokens":18446744073709551615,"completion_tokens":1}})",
       "18446744073709551615|1|18446744073709551615|-|-|-|-"},
      {R"([1,2])", "none"},
      {R"("text")", "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(usage_line(c.response), c.expected) << c.response;
}

TEST(TokenUsageNormalisation, CostComesFromTheFirstExistingLocationOnly) {
  struct Case {
    const char* response;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"usage":{"cost":"0.5"},"response":{"usage":{"cost":2}}})", "none"},
      {R"({"usage":{"cost":0}})", "-|-|-|-|-|-|0.0"},
      {R"({"usage":{"cost":-1}})", "none"},
      {R"({"usage":{"cost":-0.0,"prompt_tokens":1}})", "1|-|-|-|-|-|-0.0"},
      {R"({"response":{"usage":{"cost":0.25}}})", "-|-|-|-|-|-|0.25"},
      {R"({"usage":{"cost":null,"prompt_tokens":1},"data":{"usage":{"cost":3}}})", "1|-|-|-|-|-|-"},
  };
  for (const Case& c : cases) EXPECT_EQ(usage_line(c.response), c.expected) << c.response;
}

TEST(TokenUsageNormalisation, LocalServerCountersOnlyWhenNothingElseWasFound) {
  struct Case {
    const char* response;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"timings":{"prompt_n":100,"cache_n":20,"predicted_n":7}})", "120|7|127|20|-|-|-"},
      {R"({"tokens_predicted":7})", "-|7|-|0|-|-|-"},
      {R"({"__verbose":{"tokens_evaluated":4,"tokens_cached":1}})", "5|-|-|1|-|-|-"},
      {R"({"tokens_cached":3})", "none"},
      {R"({"usage":{"completion_tokens":2},"timings":{"prompt_n":100}})", "-|2|-|-|-|-|-"},
  };
  for (const Case& c : cases) EXPECT_EQ(usage_line(c.response), c.expected) << c.response;
}

TEST(TokenUsageNormalisation, UsageObjectKeepsItsMembersInOrder) {
  auto usage = extract_token_usage(parsed(R"({"usage":{"completion_tokens":3,"prompt_tokens":2}})"));
  ASSERT_TRUE(usage);
  EXPECT_EQ(json::write(*usage),
            R"({"prompt_tokens":2,"completion_tokens":3,"total_tokens":5,)"
            R"("prompt_tokens_details":{"cached_tokens":null,"cache_write_tokens":null},)"
            R"("completion_tokens_details":{"reasoning_tokens":null},"cost":null})");
}

TEST(TokenUsageNormalisation, StreamMergeKeepsLatestValuesAndRecomputesTotals) {
  std::optional<json::Value> stream;
  merge_stream_usage(stream, *extract_token_usage(parsed(R"({"usage":{"prompt_tokens":10}})")));
  merge_stream_usage(stream, *extract_token_usage(parsed(R"({"usage":{"completion_tokens":5}})")));
  auto counts = read_token_usage_counts(*stream);
  EXPECT_EQ(counts.prompt, 10u);
  EXPECT_EQ(counts.completion, 5u);
  EXPECT_EQ(counts.total, 15u);

  merge_stream_usage(stream, *extract_token_usage(parsed(R"({"usage":{"total_tokens":16}})")));
  EXPECT_EQ(read_token_usage_counts(*stream).total, 16u);

  // A later chunk with a count and no total recomputes over the provider's total.
  merge_stream_usage(stream, *extract_token_usage(parsed(R"({"usage":{"completion_tokens":6}})")));
  EXPECT_EQ(read_token_usage_counts(*stream).total, 16u);
}

TEST(TokenUsageNormalisation, MergeNonNullSkipsNullsAndReplacesScalars) {
  json::Value target = parsed(R"({"a":1,"b":{"c":2,"d":3},"e":null})");
  merge_json_non_null(target, parsed(R"({"a":null,"b":{"c":9,"x":null},"e":{"f":4},"g":[1]})"));
  EXPECT_EQ(json::write(target), R"({"a":1,"b":{"c":9,"d":3},"e":{"f":4},"g":[1]})");
  json::Value scalar = parsed("5");
  merge_json_non_null(scalar, json::Value());
  EXPECT_EQ(json::write(scalar), "5");
}

TEST(TokenUsageNormalisation, TypedStreamCountersBuildTheUsage) {
  TypedUsageCounters counters;
  std::optional<json::Value> usage;
  apply_typed_stream_usage(counters, usage, parsed(R"({"cache_read_input_tokens":2,"cache_creation_input_tokens":3})"));
  EXPECT_FALSE(usage.has_value()) << "cache counters alone give no usage";

  apply_typed_stream_usage(counters, usage,
                           parsed(R"({"input_tokens":10,"cache_read_input_tokens":2,)"
                                  R"("cache_creation_input_tokens":3,"output_tokens":1})"));
  apply_typed_stream_usage(counters, usage, parsed(R"({"output_tokens":42})"));
  ASSERT_TRUE(usage.has_value());
  EXPECT_EQ(read_token_usage_counts(*usage),
            (TokenUsageCounts{.prompt = 15, .completion = 42, .reasoning = std::nullopt, .total = 57,
                              .cached_prompt = 2, .cache_write = 3}));

  EXPECT_FALSE(typed_usage_to_token_usage(TypedUsageCounters{.cache_read = 1, .cache_creation = 1}));
  auto output_only = typed_usage_to_token_usage(TypedUsageCounters{.output = 4});
  ASSERT_TRUE(output_only);
  EXPECT_EQ(read_token_usage_counts(*output_only), (TokenUsageCounts{.completion = 4}));
}

TEST(TokenUsageNormalisation, FailedStreamSummaryHasTheChatCompletionShape) {
  EXPECT_EQ(json::write(build_stream_response_summary(false, std::nullopt, "r", "stop")), "{}");
  EXPECT_EQ(json::write(build_stream_response_summary(true, std::nullopt, std::nullopt, std::nullopt)),
            R"({"id":null,"choices":[{"finish_reason":null}]})");
  const auto usage = extract_token_usage(parsed(R"({"usage":{"prompt_tokens":3}})"));
  const json::Value summary = build_stream_response_summary(true, usage, "resp-1", "length");
  EXPECT_EQ(json::write(*extract_token_usage(summary)), json::write(*usage));
  EXPECT_EQ(json::write(*find_json_pointer(summary, "/choices/0/finish_reason")), R"("length")");
}

}  // namespace
}  // namespace tamrel::ai
