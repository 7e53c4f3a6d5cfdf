// Opening a request record: the stored payload record with its recovery scope and cache-prefix
// comparison, the key and model defaults, the streamed path through the task context (nothing
// outside one; a failed opening loses the native task's linkage and goes on untracked), the
// native task chain running → continued, and the task kind table.
#include "ai/generation/request_record_opening.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <thread>

#include "ai/generation/generation_operation.h"
#include "ai/generation/generation_progress.h"
#include "ai/generation/generation_task_context.h"
#include "ai/generation/native_task_record.h"
#include "base/hash.h"
#include "base/json/json.h"
#include "ledger_test_library.h"

namespace tamrel::ai {
namespace {

class RequestRecordOpening : public testing::LedgerTest {
 protected:
  void SetUp() override {
    auto operation = start_generation_operation(library_, std::nullopt, std::nullopt, std::nullopt, "lecture_authoring");
    ASSERT_TRUE(operation);
    scope_ = operation->hand_over();
  }
  std::string payload(const std::string& id, std::string_view path) {
    return row(fmt::format("SELECT json_extract(payload_bytes_json,'{}') FROM generation_requests WHERE id='{}'", path, id));
  }
  // A chat body whose compact text is exactly `bytes` long.
  static json::Value body_of_size(std::size_t bytes) {
    const std::string prefix = R"({"model":"m","messages":[{"role":"user","content":")";
    const std::string suffix = R"("}]})";
    json::Value body = json::parse(prefix + std::string(bytes - prefix.size() - suffix.size(), 'x') + suffix).value();
    EXPECT_EQ(json::write(body).size(), bytes);
    return body;
  }
  GenerationScope scope_{.operation_id = "", .database = library_};
};

TEST_F(RequestRecordOpening, StoresThePayloadRecordWithRecoveryScopeAndCachePrefix) {
  const json::Value body = body_of_size(100);
  auto first = begin_generation_request(scope_, "lecture_authoring", body, std::nullopt, "openai");
  ASSERT_TRUE(first) << first.error().message;
  const std::string wire_hash = sha256_hex(json::write(body));
  EXPECT_EQ(row("SELECT request_key, model, max_output_tokens, stage, provider FROM generation_requests WHERE id='" +
                first->request_id() + "'"),
            wire_hash + "|m|0|lecture_authoring|openai");
  const std::string logical = "lecture_authoring:" + wire_hash;
  EXPECT_EQ(payload(first->request_id(), "$.recoveryScope"),
            R"({"version":1,"rootTaskKey":")" + logical +
                R"(","shared":false,"maximumRecoveries":2,"maximumPerReason":1})");
  EXPECT_EQ(payload(first->request_id(), "$.cachePrefix"),
            R"({"comparable":false,"commonPrefixBytes":0,"measurementBounded":false,"sampleLimitBytes":2097152,)"
            R"("previousWireRequestHash":null})");
  EXPECT_EQ(payload(first->request_id(), "$.wireRequestHash"), wire_hash);

  auto second = begin_generation_request(scope_, "lecture_authoring", body, std::nullopt, "openai");
  ASSERT_TRUE(second);
  EXPECT_EQ(payload(second->request_id(), "$.cachePrefix"),
            R"({"comparable":true,"commonPrefixBytes":100,"measurementBounded":false,"sampleLimitBytes":2097152,)"
            R"("previousWireRequestHash":")" + wire_hash + R"("})");
  EXPECT_EQ(row("SELECT attempt FROM generation_requests WHERE id='" + second->request_id() + "'"), "2");
  auto other_provider = begin_generation_request(scope_, "lecture_authoring", body, std::nullopt, "claude");
  ASSERT_TRUE(other_provider);
  EXPECT_EQ(payload(other_provider->request_id(), "$.cachePrefix.comparable"), "0");
  EXPECT_EQ((*scope_.recovery_budget->lock())->known_tasks.count(logical), 1u);
}

TEST_F(RequestRecordOpening, CachePrefixIsBoundedAtTheSampleLimit) {
  struct Case {
    std::size_t bytes;
    const char* second_prefix;
  };
  const Case cases[] = {
      {2 * 1024 * 1024, R"({"comparable":true,"commonPrefixBytes":2097152,"measurementBounded":false)"},
      {3 * 1024 * 1024, R"({"comparable":true,"commonPrefixBytes":2097152,"measurementBounded":true)"},
  };
  for (const Case& c : cases) {
    const json::Value body = body_of_size(c.bytes);
    const std::string stage = fmt::format("stage_{}", c.bytes);
    ASSERT_TRUE(begin_generation_request(scope_, stage, body, std::nullopt, "openai"));
    auto second = begin_generation_request(scope_, stage, body, std::nullopt, "openai");
    ASSERT_TRUE(second);
    EXPECT_EQ(payload(second->request_id(), "$.cachePrefix").rfind(c.second_prefix, 0), 0u) << c.bytes;
    const auto state = scope_.cache_prefix->lock();
    EXPECT_EQ((*state)->by_stage_and_provider.at(stage + "|openai").wire_bytes.size(), 2u * 1024 * 1024);
  }
}

TEST_F(RequestRecordOpening, PoisonedStatesDegradeTheRecordButNotTheRow) {
  scope_.recovery_budget->poison_for_testing();
  scope_.cache_prefix->poison_for_testing();
  auto opened = begin_generation_request(scope_, "s", json::Value::object(), std::nullopt, "openai");
  ASSERT_TRUE(opened);
  EXPECT_EQ(payload(opened->request_id(), "$.recoveryScope"), "");
  EXPECT_EQ(payload(opened->request_id(), "$.cachePrefix"),
            R"({"comparable":false,"commonPrefixBytes":0,"measurementBounded":false,"sampleLimitBytes":2097152})");
  EXPECT_EQ(row("SELECT model FROM generation_requests WHERE id='" + opened->request_id() + "'"), "unknown");
}

TEST_F(RequestRecordOpening, StreamedRecordsFollowTheTaskContextAndNativeTask) {
  const json::Value body = json::parse(R"({"model":"m","max_tokens":64,"messages":[]})").value();
  EXPECT_FALSE(open_streamed_request_record(body)) << "outside a context nothing is opened";
  EXPECT_TRUE(rows("SELECT id FROM generation_requests").empty());

  const std::string key(64, 'c');
  NativeTaskHandle task = begin_native_task_record(scope_, "lecture_authoring", key);
  ScopedNativeTaskSlot slot(task.record());
  std::string first_id;
  std::string second_id;
  {
    ScopedGenerationTaskContext context(GenerationTaskContext{scope_, "lecture_authoring", key, "openai"});
    auto first = open_streamed_request_record(body);
    ASSERT_TRUE(first);
    first_id = first->request_id();
    (*task.record()->state.lock())->pending_recovery = json::Value("allowed");
    auto second = open_streamed_request_record(body);
    ASSERT_TRUE(second);
    second_id = second->request_id();
    second->mark_finished();
    // The context follows work handed to another thread; the native task slot does not.
    std::string elsewhere_id;
    auto open_elsewhere = with_captured_generation_task_context([&] {
      auto opened = open_streamed_request_record(body);
      ASSERT_TRUE(opened);
      elsewhere_id = opened->request_id();
      opened->mark_finished();
    });
    std::thread([&] { open_elsewhere(); }).join();
    ASSERT_FALSE(elsewhere_id.empty());
    EXPECT_EQ(payload(elsewhere_id, "$.nativeTask"), "");
    first->mark_finished();
  }
  EXPECT_EQ(current_generation_task_context(), nullptr);
  EXPECT_EQ(payload(first_id, "$.nativeTask"), fmt::format(R"({{"schemaVersion":1,"state":"continued","nextRequestId":"{}"}})", second_id));
  EXPECT_EQ(payload(second_id, "$.nativeTask"), R"({"schemaVersion":1,"state":"running"})");
  EXPECT_EQ(payload(second_id, "$.nativeLineage"),
            fmt::format(R"({{"schemaVersion":1,"previousRequestId":"{}","recovery":"allowed","linkageIncomplete":false}})",
                        first_id));
  EXPECT_EQ(row("SELECT max_output_tokens FROM generation_requests WHERE id='" + second_id + "'"), "64");

  // A row that cannot be opened (a key breaking the column rule) loses the linkage; the request
  // would go out untracked.
  {
    ScopedGenerationTaskContext context(GenerationTaskContext{scope_, "lecture_authoring", "short-key", "openai"});
    EXPECT_FALSE(open_streamed_request_record(body));
  }
  EXPECT_EQ(payload(second_id, "$.nativeTask"),
            R"({"schemaVersion":1,"state":"linkage_lost","errorCode":"request_accounting_failed"})");
  EXPECT_TRUE((*task.record()->state.lock())->linkage_incomplete);
}

TEST_F(RequestRecordOpening, ProgressHookSeesTheRequestMeasures) {
  ProviderRequestProgress seen;
  std::string seen_model;
  auto previous = install_provider_request_progress_hook([&](const ProviderRequestProgress& progress) {
    seen = progress;
    seen_model = progress.model;
  });
  const json::Value body = json::parse(
      R"({"model":"m2","max_tokens":9,"messages":[{"role":"user","content":"<evidence-catalog>abcd</evidence-catalog>ok"}]})")
                               .value();
  ASSERT_TRUE(begin_generation_request(scope_, "s", body, std::nullopt, "openai"));
  install_provider_request_progress_hook(previous);
  EXPECT_EQ(seen_model, "m2");
  EXPECT_EQ(seen.serialized_bytes, json::write(body).size());
  EXPECT_EQ(seen.text_bytes, 43u);
  EXPECT_EQ(seen.evidence_bytes, 4u);
  EXPECT_EQ(seen.max_output_tokens, 9u);
}

TEST_F(RequestRecordOpening, TaskKindComesFromTheModuleFileName) {
  struct Case {
    const char* path;
    const char* kind;
  };
  const Case cases[] = {
      {"src/knowledge/extraction.cpp", "knowledge_extraction"},
      {"other\\place\\extraction.rs", "knowledge_extraction"},
      {"flashcards", "flashcard_authoring"},
      {"a/section_plan.cpp", "guide_authoring"},
      {"a/Extraction.cpp", "unclassified"},
      {"a/extraction/", "unclassified"},
  };
  for (const Case& c : cases) EXPECT_EQ(ai_task_kind_for_source_file(c.path), c.kind) << c.path;
}

}  // namespace
}  // namespace tamrel::ai
