// The progress record's JSON form: null without a task, all 38 members in order with absent
// values as null, signed times and pages with their sign, unsigned counters at their largest.
#include "ai/generation/document_generation_progress.h"

#include <gtest/gtest.h>

#include <limits>

namespace tamrel::ai {
namespace {

TEST(GenerationProgressRecord, EncodesEveryMemberInOrder) {
  EXPECT_EQ(encode_document_generation_progress(std::nullopt), "null");
  EXPECT_EQ(encode_document_generation_progress(new_document_generation_progress(1700000000000)),
            R"({"startedAt":1700000000000,"phase":"preparing","phaseStartedAt":1700000000000,"currentWindow":null,)"
            R"("currentWindowEnd":null,"completedWindows":0,"totalWindows":0,"currentPageStart":null,"currentPageEnd":null,)"
            R"("currentPartition":null,"providerKind":null,"modelId":null,"requestedReasoningEffort":null,)"
            R"("reasoningEffort":"none","currentRequestStartedAt":null,"currentRequestStage":null,"currentRequestBytes":null,)"
            R"("currentRequestTextBytes":null,"currentRequestImageCount":null,"currentRequestEvidenceBytes":null,)"
            R"("currentRequestMaxOutputTokens":null,"providerRequestCount":0,"retryCount":0,"transientRetryCount":0,)"
            R"("compatibilityRetryCount":0,"contractRepairRetryCount":0,"outputCompactionRetryCount":0,"promptTokens":0,)"
            R"("completionTokens":0,"reasoningTokens":0,"totalTokens":0,"cachedPromptTokens":0,"cacheWriteTokens":0,)"
            R"("usageReportedRequests":0,"usageUnreportedRequests":0,"providerActivity":"preparing",)"
            R"("lastProviderActivityAt":null,"lastModelActivityAt":null})");

  DocumentGenerationProgress progress = new_document_generation_progress(-5);
  progress.current_page_start = -1;
  progress.total_tokens = std::numeric_limits<std::uint64_t>::max();
  progress.model_id = "m\"1";
  const std::string text = encode_document_generation_progress(progress);
  EXPECT_NE(text.find(R"("startedAt":-5,)"), std::string::npos);
  EXPECT_NE(text.find(R"("currentPageStart":-1,)"), std::string::npos);
  EXPECT_NE(text.find(R"("totalTokens":18446744073709551615,)"), std::string::npos);
  EXPECT_NE(text.find(R"("modelId":"m\"1",)"), std::string::npos);
}

}  // namespace
}  // namespace tamrel::ai
