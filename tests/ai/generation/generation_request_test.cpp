// Generation requests: attempt numbering per logical request, the stored model and budget, the
// guarded closing statements (the first close wins), release as interrupted, payload patches, and
// the closing update from a provider response with its token, cost, id and code rules.
#include "ai/generation/generation_request.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <string>

#include "ai/generation/generation_operation.h"
#include "ai/usage/token_usage.h"
#include "base/json/json.h"
#include "diagnostic_log_capture.h"
#include "ledger_test_library.h"

namespace tamrel::ai {
namespace {

using testing::kLedgerNow;

const std::string kKey(64, 'a');
const std::string kOtherKey(64, 'b');

json::Value parsed(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : json::Value();
}

class RequestLedgerTest : public testing::LedgerTest {
 protected:
  void SetUp() override {
    auto operation =
        start_generation_operation(library_, std::nullopt, std::nullopt, std::nullopt, "source_notes_authoring");
    ASSERT_TRUE(operation);
    scope_ = operation->hand_over();
  }
  std::string insert(std::string_view stage = "source_notes", const std::string& key = kKey,
                     std::string_view model = "model-a", std::uint64_t max_output = 4096) {
    auto id = insert_generation_request(library_, scope_.operation_id, stage, key, "openai", model,
                                        parsed(R"({"schemaVersion":1})"), max_output);
    EXPECT_TRUE(id) << (id ? "" : id.error().message);
    return id ? *id : std::string();
  }
  std::string request(const std::string& id, const std::string& columns) {
    return row("SELECT " + columns + " FROM generation_requests WHERE id='" + id + "'");
  }
  GenerationScope scope_{.operation_id = "", .database = library_};
};

class GenerationRequests : public RequestLedgerTest {};
class GenerationResponseLedger : public RequestLedgerTest {};

TEST_F(GenerationRequests, AttemptsCountPerOperationStageAndKey) {
  const std::string first = insert();
  const std::string second = insert();
  const std::string other_stage = insert("lecture_script");
  const std::string other_key = insert("source_notes", kOtherKey);
  EXPECT_EQ(request(first, "attempt, status, started_at, finished_at IS NULL"), fmt::format("1|started|{}|1", kLedgerNow));
  EXPECT_EQ(request(second, "attempt"), "2");
  EXPECT_EQ(request(other_stage, "attempt"), "1");
  EXPECT_EQ(request(other_key, "attempt"), "1");
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(first.size(), 32u);
}

TEST_F(GenerationRequests, StoresTheModelPrefixAndCapsTheBudget) {
  const std::string long_model = std::string(255, 'm') + "é" + std::string(44, 'x');  // 300 characters
  const std::string id = insert("source_notes", kKey, long_model, 18446744073709551615ull);
  EXPECT_EQ(request(id, "length(model), max_output_tokens, payload_bytes_json"),
            R"(256|9223372036854775807|{"schemaVersion":1})");
  EXPECT_EQ(request(id, "model"), std::string(255, 'm') + "é");
}

TEST_F(GenerationRequests, RefusedInsertsWriteNothing) {
  auto wrong_key = insert_generation_request(library_, scope_.operation_id, "s", "short", "openai", "m",
                                             json::Value::object(), 1);
  ASSERT_FALSE(wrong_key);
  EXPECT_EQ(wrong_key.error().code, "database_error");
  clock_.fail_with("stopped");
  auto no_clock = insert_generation_request(library_, scope_.operation_id, "s", kKey, "openai", "m",
                                            json::Value::object(), 1);
  clock_.succeed();
  ASSERT_FALSE(no_clock);
  EXPECT_EQ(no_clock.error().code, "invalid_system_clock");
  EXPECT_TRUE(rows("SELECT id FROM generation_requests").empty());
}

TEST_F(GenerationRequests, FirstCloseWinsAndReleaseInterrupts) {
  const std::string id = insert();
  const std::string long_code = std::string(90, 'E');
  clock_.set(kLedgerNow + 1);
  ASSERT_TRUE(finish_generation_request(library_, "failed", long_code, id));
  clock_.set(kLedgerNow + 2);
  ASSERT_TRUE(finish_generation_request(library_, "interrupted", std::nullopt, id)) << "a second close answers success";
  EXPECT_EQ(request(id, "status, finished_at, error_code"),
            fmt::format("failed|{}|{}", kLedgerNow + 1, std::string(80, 'E')));

  const std::string released = insert();
  { GenerationRequestRecord record(scope_, released); }
  EXPECT_EQ(request(released, "status, error_code IS NULL"), "interrupted|1");

  const std::string recorded = insert();
  {
    GenerationRequestRecord record(scope_, recorded);
    record.record_provider_response_usage(parsed(R"({"id":"r1"})"), false, std::nullopt);
    EXPECT_TRUE(record.finished());
  }
  EXPECT_EQ(request(recorded, "status, response_id"), "response|r1") << "release after recording writes nothing";
}

TEST_F(GenerationRequests, PatchesReplacePathsWhateverTheStatus) {
  const std::string id = insert();
  GenerationRequestRecord record(scope_, id);
  record.record_provider_response_usage(json::Value::object(), false, std::nullopt);
  ASSERT_TRUE(patch_generation_request_payload(library_, "$.nativeTask", parsed(R"({"schemaVersion":1,"state":"running"})"),
                                               id, scope_.operation_id));
  ASSERT_TRUE(patch_generation_request_payload(library_, "$.nativeTask", parsed(R"({"schemaVersion":1,"state":"done"})"),
                                               id, scope_.operation_id));
  // Another operation's id changes nothing; a quote in the value stays a value.
  ASSERT_TRUE(patch_generation_request_payload(library_, "$.nativeTask", parsed(R"({"x":"'),0)--"})"), id,
                                               std::string(32, 'f')));
  EXPECT_EQ(request(id, "payload_bytes_json"),
            R"({"schemaVersion":1,"response":{"visibleContentBytes":0},"nativeTask":{"schemaVersion":1,"state":"done"}})");
}

// "status|error|input|output|reasoning|cached|cacheWrite|total|cost|responseId|finishReason"
std::string closing_columns() {
  return "status, coalesce(error_code,'-'), coalesce(input_tokens,'-'), coalesce(output_tokens,'-'), "
         "coalesce(reasoning_tokens,'-'), coalesce(cached_input_tokens,'-'), coalesce(cache_write_tokens,'-'), "
         "coalesce(total_tokens,'-'), coalesce(cost,'-'), coalesce(response_id,'-'), coalesce(finish_reason,'-')";
}

TEST_F(GenerationResponseLedger, ClosingUpdateFollowsTheCountAndTextRules) {
  struct Case {
    const char* name;
    std::string response;
    bool zero_when_missing;
    std::optional<std::string> error;
    std::string expected;
  };
  const std::string id300(300, 'i');
  const Case cases[] = {
      {"chat success", R"({"id":"resp-1","usage":{"prompt_tokens":100,"completion_tokens":20,"total_tokens":120},)"
                       R"("choices":[{"finish_reason":"stop"}]})",
       false, std::nullopt, "response|-|100|20|-|-|-|120|-|resp-1|stop"},
      {"failed keeps usage and id", R"({"id":"resp-2","usage":{"prompt_tokens":7,"completion_tokens":1}})", false,
       "provider_stream_failed", "failed|provider_stream_failed|7|1|-|-|-|8|-|resp-2|-"},
      {"numeric id, object finish reason", R"({"id":5,"choices":[{"finish_reason":{"a":1}}]})", false, std::nullopt,
       "response|-|-|-|-|-|-|-|-|-|-"},
      {"no usage, embedding", R"({})", true, std::nullopt, "response|-|-|0|0|-|-|-|-|-|-"},
      {"prompt 12.0 and -3", R"({"usage":{"prompt_tokens":12.0,"completion_tokens":-3}})", false, std::nullopt,
       "response|-|-|-|-|-|-|-|-|-|-"},
      {"fraction with zero flag", R"({"usage":{"prompt_tokens":4,"completion_tokens":3.5}})", true, std::nullopt,
       "response|-|4|0|0|-|-|4|-|-|-"},
      {"u64 max", R"({"usage":{"prompt_tokens":18446744073709551615,"completion_tokens":9223372036854775807}})", false,
       std::nullopt, "response|-|-|9223372036854775807|-|-|-|-|-|-|-"},
      {"saturating total", R"({"usage":{"prompt_tokens":9223372036854775807,"completion_tokens":5}})", false,
       std::nullopt, "response|-|9223372036854775807|5|-|-|-|9223372036854775807|-|-|-"},
      {"cache and reasoning", R"({"usage":{"prompt_tokens_details":{"cached_tokens":3,"cache_write_tokens":4},)"
                              R"("completion_tokens_details":{"reasoning_tokens":2},"cost":0}})",
       false, std::nullopt, "response|-|-|-|2|3|4|-|0.0|-|-"},
      {"negative cost", R"({"usage":{"prompt_tokens":1,"cost":-0.5}})", false, std::nullopt,
       "response|-|1|-|-|-|-|-|-|-|-"},
      {"string cost", R"({"usage":{"prompt_tokens":1,"cost":"1"}})", false, std::nullopt, "response|-|1|-|-|-|-|-|-|-|-"},
      {"long id and code", R"({"id":")" + id300 + R"(","choices":[{"finish_reason":")" + std::string(90, 'f') + R"("}]})",
       false, std::string(100, 'c'),
       "failed|" + std::string(80, 'c') + "|-|-|-|-|-|-|-|" + std::string(256, 'i') + "|" + std::string(80, 'f')},
  };
  for (const Case& c : cases) {
    const std::string id = insert();
    GenerationRequestRecord record(scope_, id);
    record.record_provider_response_usage(parsed(c.response), c.zero_when_missing, c.error);
    EXPECT_EQ(request(id, closing_columns()), c.expected) << c.name;
  }
}

TEST_F(GenerationResponseLedger, ResponseSummaryIsMergedUnderResponse) {
  const std::string id = insert();
  GenerationRequestRecord record(scope_, id);
  const json::Value failed_stream = build_stream_response_summary(true, std::nullopt, std::nullopt, std::nullopt);
  record.record_provider_response_usage(failed_stream, false, std::string("stream_failed"));
  EXPECT_EQ(request(id, "json_extract(payload_bytes_json,'$.response'), json_extract(payload_bytes_json,'$.schemaVersion')"),
            R"({"visibleContentBytes":0}|1)");

  const std::string with_cards = insert();
  ASSERT_TRUE(record_generation_response(
      library_, with_cards, parsed(R"({"choices":[{"message":{"content":"{\"cards\":[],\"x\":1}"}}]})"), std::nullopt,
      {}, std::nullopt));
  EXPECT_EQ(request(with_cards, "json_extract(payload_bytes_json,'$.response')"),
            R"({"visibleContentBytes":18,"cardsBytes":2})");
}

TEST_F(GenerationResponseLedger, ClockFailureLeavesTheRowUntouchedAndIsLogged) {
  const std::string id = insert();
  clock_.fail_with("broken clock");
  auto direct = record_generation_response(library_, id, parsed(R"({"id":"r"})"), std::nullopt, {}, std::nullopt);
  ASSERT_FALSE(direct);
  EXPECT_EQ(direct.error().code, "invalid_system_clock");
  EXPECT_EQ(direct.error().message, "broken clock");

  tamrel::testing::DiagnosticLogCapture log;
  {
    GenerationRequestRecord record(scope_, id);
    record.record_provider_response_usage(parsed(R"({"id":"r"})"), false, std::nullopt);
  }  // the release after a failed write does not try again
  clock_.succeed();
  EXPECT_EQ(log.events("generation_accounting_incomplete").size(), 1u);
  EXPECT_EQ(request(id, "status, finished_at IS NULL, payload_bytes_json"), R"(started|1|{"schemaVersion":1})");
}

}  // namespace
}  // namespace tamrel::ai
