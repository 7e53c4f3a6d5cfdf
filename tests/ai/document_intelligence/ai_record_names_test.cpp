// Records that the AI layer reads from JSON name themselves when a value of the wrong JSON type
// stands where they are expected: the decoding message ends with "expected " and the record's
// expectation text. One row per record of the AI layer that exists so far.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ai/document_intelligence/contracts/generated_study_card.h"
#include "ai/document_intelligence/lecture_script_reply.h"
#include "ai/document_intelligence/reasoning_capabilities.h"
#include "ai/document_intelligence/source_notes.h"
#include "ai/probes/document_schema_probe.h"
#include "authoring/mark_question_reply.h"
#include "ipc/records/ai_default_inputs.h"
#include "ipc/records/ai_profile_inputs.h"
#include "ipc/records/credential_inputs.h"
#include "ipc/records/generation_policy_input.h"

namespace tamrel {
namespace {

// The decoding message of `text` read as T.
template <class T>
std::string failure_of(std::string_view text) {
  auto decoded = json::decode_text<T>(text, json::command_input_rules);
  return decoded ? std::string("decoded") : decoded.error().reason;
}

TEST(AiRecordNames, AStringWhereARecordIsExpectedNamesTheRecord) {
  const std::pair<std::string, std::function<std::string()>> rows[] = {
      {"struct SourceNotes", [] { return failure_of<SourceNotes>(R"("x")"); }},
      {"struct SourceNotesSection", [] { return failure_of<SourceNotesSection>(R"("x")"); }},
      {"struct MarkQuestionCandidate", [] { return failure_of<MarkQuestionCandidate>(R"("x")"); }},
      {"struct WireScript", [] { return failure_of<WireScript>(R"("x")"); }},
      {"struct WireQuestion", [] { return failure_of<WireQuestion>(R"("x")"); }},
      {"struct WireOption", [] { return failure_of<WireOption>(R"("x")"); }},
      {"struct WireSlide", [] { return failure_of<WireSlide>(R"("x")"); }},
      {"struct DocumentSchemaProbePayload", [] { return failure_of<DocumentSchemaProbePayload>("12"); }},
      {"struct DocumentReasoningCapabilities", [] { return failure_of<DocumentReasoningCapabilities>(R"("x")"); }},
      {"struct SaveEmbeddingOptionsInput", [] { return failure_of<SaveEmbeddingOptionsInput>(R"("x")"); }},
      {"struct CreateAiProviderProfileInput", [] { return failure_of<CreateAiProviderProfileInput>(R"("x")"); }},
      {"struct DeleteAiProviderProfileInput", [] { return failure_of<DeleteAiProviderProfileInput>(R"("x")"); }},
      {"struct SetAiProviderCredentialInput", [] { return failure_of<SetAiProviderCredentialInput>("true"); }},
      {"struct ClearAiProviderCredentialInput", [] { return failure_of<ClearAiProviderCredentialInput>(R"("x")"); }},
      {"struct SetAiTaskDefaultInput", [] { return failure_of<SetAiTaskDefaultInput>(R"("x")"); }},
      {"struct UpdateAiProviderProfileInput", [] { return failure_of<UpdateAiProviderProfileInput>(R"("x")"); }},
      {"struct SaveGenerationPolicyInput", [] { return failure_of<SaveGenerationPolicyInput>(R"("x")"); }},
  };
  for (const auto& [text, decode] : rows) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(decode().ends_with("expected " + text)) << decode();
  }
}

TEST(AiRecordNames, TheFiveCardVariantsNameThemselvesAsStructVariants) {
  const std::pair<std::string, std::string> rows[] = {
      {"basic", "GeneratedStudyCard::Basic"},
      {"multiple_choice", "GeneratedStudyCard::MultipleChoice"},
      {"critical_thinking", "GeneratedStudyCard::CriticalThinking"},
      {"cloze", "GeneratedStudyCard::Cloze"},
      {"definition", "GeneratedStudyCard::Definition"},
  };
  for (const auto& [wire, name] : rows) {
    SCOPED_TRACE(wire);
    const std::string message = failure_of<GeneratedStudyCard>("[\"" + wire + "\"]");
    EXPECT_NE(message.find("expected struct variant " + name), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace tamrel
