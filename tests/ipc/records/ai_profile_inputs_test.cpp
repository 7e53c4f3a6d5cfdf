// The AI provider profile input records: the defaults of model, privacy requirement and
// reasoning effort, the array lengths that count skipped defaulted members, and the update
// record without a provider kind.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "decode_input.h"
#include "refusal_cases.h"
#include "ipc/records/ai_profile_inputs.h"

namespace tamrel {
namespace {

using testing::decode_input;
using testing::expect_refusals;
using testing::refusal_of;

constexpr std::string_view kCreate =
    R"({"operationId":"o","displayName":"Local","providerKind":"llama_cpp","baseUrl":"http://127.0.0.1:8080",)"
    R"("authMode":"none","enabled":true,"allowInsecureHttp":true,"requestTimeoutMs":120000)";

// The create object of kCreate with `extra` members added (each starting with a comma).
std::string create_with(std::string_view extra) { return std::string(kCreate) + std::string(extra) + "}"; }

TEST(AiProfileInputs, CreateTakesItsDefaultsWhereMembersAreAbsent) {
  const CreateAiProviderProfileInput expected{
      "o", "Local", ProviderKind::llama_cpp, "http://127.0.0.1:8080", "", AuthMode::none, true, true, false, 120000,
      "low", std::nullopt};
  EXPECT_EQ(decode_input<CreateAiProviderProfileInput>(create_with("")), expected);
  EXPECT_EQ(decode_input<CreateAiProviderProfileInput>(
                R"(["o","Local","llama_cpp","http://127.0.0.1:8080","","none",true,true,false,120000])"),
            expected);

  const std::string_view kinds = "expected one of `llama_cpp`, `deepseek`, `openrouter`, `ollama`, `openai`, "
                                 "`gemini`, `claude`";
  expect_refusals<CreateAiProviderProfileInput>({
      {create_with(R"(,"reasoningEffort":"ultra")"), "decoded"},
      {create_with(R"(,"reasoningEffort":null)"), "invalid type: unit value, expected a string"},
      {create_with(R"(,"modelId":null)"), "invalid type: unit value, expected a string"},
      {create_with(R"(,"requireZeroDataRetention":null)"), "invalid type: unit value, expected a boolean"},
      {create_with(R"(,"editorDraft":null)"), "decoded"},
      {create_with(R"(,"editorDraft":{"draftId":"d"})"), "missing field `revision`"},
      {create_with(R"(,"requestTimeoutMs":-5)"), "decoded"},
      {create_with(R"(,"requestTimeoutMs":0)"), "decoded"},
      {create_with(R"(,"requestTimeoutMs":120000.0)"), "invalid type: floating point `120000.0`, expected i64"},
      {create_with(R"(,"requestTimeoutMs":"120000")"), R"(invalid type: string "120000", expected i64)"},
      {create_with(R"(,"providerKind":"ollama")"), "decoded"},
      {create_with(R"(,"providerKind":"OpenAI")"), "unknown variant `OpenAI`, " + std::string(kinds)},
      {create_with(R"(,"authMode":"Bearer")"), "unknown variant `Bearer`, expected `none` or `bearer`"},
      {create_with(R"(,"enabled":1)"), "invalid type: integer `1`, expected a boolean"},
      {"{}", "missing field `operationId`"},
      {"null", "invalid type: unit value, expected struct CreateAiProviderProfileInput"},
  });
}

TEST(AiProfileInputs, ArrayLengthsCountTheDefaultedMembersThatWereSkipped) {
  const std::string create = "struct CreateAiProviderProfileInput with 12 elements";
  expect_refusals<CreateAiProviderProfileInput>({
      {R"(["o","n","llama_cpp","u"])", "invalid length 5, expected " + create},
      {R"(["o","n","llama_cpp","u","m","none",true,true])", "invalid length 9, expected " + create},
      {R"(["o","n","llama_cpp","u","m","none",true,true,false])", "invalid length 9, expected " + create},
      {R"(["o","n","llama_cpp","u","m","none",true,true,false,1])", "decoded"},
      {R"(["o","n","llama_cpp","u","m","none",true,true,false,1,"high",null])", "decoded"},
      {R"(["o","n","llama_cpp","u","m","none",true,true,false,1,"high",null,0])",
       "invalid length 13, expected fewer elements in array"},
      {"[]", "invalid length 0, expected " + create},
  });
  const std::string update = "struct UpdateAiProviderProfileInput with 13 elements";
  expect_refusals<UpdateAiProviderProfileInput>({
      {R"(["o","p",1,"n","u","m","bearer",true,false,false,5])", "decoded"},
      {R"(["o","p",1,"n","u","m","bearer",true,false,false])", "invalid length 10, expected " + update},
      {R"(["o","p",1,"n","u"])", "invalid length 6, expected " + update},
  });
  expect_refusals<DeleteAiProviderProfileInput>({
      {R"(["o","p",1])", "decoded"},
      {R"(["o","p"])", "invalid length 2, expected struct DeleteAiProviderProfileInput with 3 elements"},
      {R"({"profileId":"p","revision":1})", "missing field `operationId`"},
      {R"({"operationId":"o","profileId":"p","revision":1,"x":0})",
       "unknown field `x`, expected one of `operationId`, `profileId`, `revision`"},
  });
}

TEST(AiProfileInputs, AnUpdateCannotChangeTheProviderKind) {
  EXPECT_EQ(refusal_of<UpdateAiProviderProfileInput>(
                R"({"operationId":"o","profileId":"p","revision":1,"displayName":"n","providerKind":"openai",)"
                R"("baseUrl":"u","authMode":"none","enabled":true,"allowInsecureHttp":false,"requestTimeoutMs":1})"),
            "unknown field `providerKind`, expected one of `operationId`, `profileId`, `revision`, `displayName`, "
            "`baseUrl`, `modelId`, `authMode`, `enabled`, `allowInsecureHttp`, `requireZeroDataRetention`, "
            "`requestTimeoutMs`, `reasoningEffort`, `editorDraft`");
  EXPECT_EQ(decode_input<UpdateAiProviderProfileInput>(
                R"({"operationId":"o","profileId":"p","revision":1,"displayName":"n","baseUrl":"u",)"
                R"("authMode":"bearer","enabled":true,"allowInsecureHttp":false,"requestTimeoutMs":1,)"
                R"("editorDraft":["d",4]})"),
            (UpdateAiProviderProfileInput{"o", "p", 1, "n", "u", "", AuthMode::bearer, true, false, false, 1, "low",
                                          EditorDraftCommitRef{"d", 4}}));
}

}  // namespace
}  // namespace tamrel
