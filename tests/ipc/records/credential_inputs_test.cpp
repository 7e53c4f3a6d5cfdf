// The credential and sign-in input records: every member required and every array form full,
// the credential held as a secret that encodes as "[redacted]", and no decoding failure of the
// credential record quoting a string value wherever the key is sent.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "decode_input.h"
#include "refusal_cases.h"
#include "ipc/records/credential_inputs.h"

namespace tamrel {
namespace {

using testing::decode_input;
using testing::expect_refusals;
using testing::refusal_of;

TEST(CredentialInputs, EveryMemberIsRequiredInBothForms) {
  auto set = decode_input<SetAiProviderCredentialInput>(
      R"({"operationId":"o","profileId":"p","revision":2,"credential":"  sk-1 ","persistence":"session"})");
  ASSERT_TRUE(set) << set.error();
  EXPECT_EQ(set->credential.reveal(), "  sk-1 ");
  EXPECT_EQ(set->persistence, CredentialPersistence::session);
  auto empty = decode_input<SetAiProviderCredentialInput>(R"(["o","p",2,"","secure"])");
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_TRUE(empty->credential.empty());

  expect_refusals<SetAiProviderCredentialInput>({
      {R"({"operationId":"o","profileId":"p","revision":2,"credential":"k"})", "missing field `persistence`"},
      {R"({"operationId":"o","profileId":"p","revision":2,"credential":"k","persistence":null})",
       "invalid type: unit value, expected string or map"},
      {R"({"operationId":"o","profileId":"p","revision":2,"credential":7,"persistence":"secure"})",
       "invalid type: integer `7`, expected a string"},
      {R"(["o","p",2,"k"])", "invalid length 4, expected struct SetAiProviderCredentialInput with 5 elements"},
  });
  expect_refusals<ClearAiProviderCredentialInput>({
      {R"({"operationId":"o","profileId":"p","revision":1,"credential":"k"})",
       "unknown field `credential`, expected one of `operationId`, `profileId`, `revision`"},
      {R"(["o","p","1"])", R"(invalid type: string "1", expected i64)"},
      {R"(["o","p",1.5])", "invalid type: floating point `1.5`, expected i64"},
      {R"(["o","p",1])", "decoded"},
  });
  expect_refusals<SaveOpenRouterSignInInput>({
      {"{}", "missing field `attemptId`"},
      {R"({"attemptId":"a","operationId":"o","profileId":"p","revision":1,"persistence":"Secure"})",
       "unknown variant `Secure`, expected `secure` or `session`"},
      {R"(["a","o","p",1])", "invalid length 4, expected struct SaveOpenRouterSignInInput with 5 elements"},
      {R"(["a","o","p",1,"secure"])", "decoded"},
  });
  expect_refusals<OpenRouterSignInAttemptInput>({
      {R"({"attemptId":"a"})", "decoded"},
      {R"(["a"])", "decoded"},
      {"[]", "invalid length 0, expected struct OpenRouterSignInAttemptInput with 1 element"},
      {R"({"attemptId":"a","profileId":"p"})", "unknown field `profileId`, expected `attemptId`"},
  });
}

TEST(CredentialInputs, NoFailureOfTheCredentialRecordQuotesAStringValue) {
  const std::string_view key = "sk-test-secret";
  const std::vector<testing::RefusalCase> cases = {
      {R"("sk-test-secret")", R"(invalid type: string "[redacted]", expected struct SetAiProviderCredentialInput)"},
      {R"(["o","p",1,"k","sk-test-secret"])", "unknown variant `[redacted]`, expected `secure` or `session`"},
      {R"({"operationId":"o","profileId":"p","revision":1,"credential":"k","persistence":"sk-test-secret"})",
       "unknown variant `[redacted]`, expected `secure` or `session`"},
      {R"(["o","p","sk-test-secret","k","secure"])", R"(invalid type: string "[redacted]", expected i64)"},
      {R"(["sk-test-secret",true,1,"k","secure"])", "invalid type: boolean `true`, expected a string"},
      {R"({"operationId":"o","profileId":"p","revision":1,"credential":["sk-test-secret"],"persistence":"secure"})",
       "invalid type: sequence, expected a string"},
      {R"({"operationId":"o","profileId":"p","revision":"sk-test-secret"})",
       R"(invalid type: string "[redacted]", expected i64)"},
      {R"({"operationId":"o","sk-test-secret":1})",
       "unknown field `sk-test-secret`, expected one of `operationId`, `profileId`, `revision`, `credential`, "
       "`persistence`"},
      {R"(["o","p",1,"sk-test-secret","secure","x"])", "invalid length 6, expected fewer elements in array"},
      {R"(["o","p",1,"k",{"secure":"sk-test-secret"}])", R"(invalid type: string "[redacted]", expected unit)"},
  };
  for (const testing::RefusalCase& c : cases) {
    const std::string refusal = refusal_of<SetAiProviderCredentialInput>(c.input);
    EXPECT_EQ(refusal, c.expected) << c.input;
    // A key is a key and is written as it was sent; only values are hidden.
    if (c.input.find(R"("sk-test-secret":)") == std::string_view::npos) {
      EXPECT_EQ(refusal.find(key), std::string::npos) << c.input;
    }
  }
}

TEST(CredentialInputs, TheSecretHasNoTextOutputOfItsOwn) {
  auto set = decode_input<SetAiProviderCredentialInput>(R"(["o","p",1,"sk-test-secret","secure"])");
  ASSERT_TRUE(set) << set.error();
  EXPECT_EQ(json::encode(*set),
            R"({"operationId":"o","profileId":"p","revision":1,"credential":"[redacted]","persistence":"secure"})");

  SecretText moved_from("a long secret that does not fit the small-string buffer");
  SecretText taken(std::move(moved_from));
  EXPECT_EQ(taken.reveal(), "a long secret that does not fit the small-string buffer");
  EXPECT_TRUE(moved_from.empty());  // NOLINT(bugprone-use-after-move): moved-from secrets are left empty
  SecretText copy = taken;
  EXPECT_EQ(copy, taken);
  copy = SecretText("short");
  EXPECT_EQ(copy.reveal(), "short");
  EXPECT_FALSE(copy == taken);
}

}  // namespace
}  // namespace tamrel
