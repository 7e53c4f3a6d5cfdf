// The input record of the provider-profile commands decoded by the command-input rules.
#include <gtest/gtest.h>

#include <string>

#include "ai/profiles/ai_profile_reference_input.h"
#include "base/json/json.h"
#include "tests/support/parsed_json.h"

namespace tamrel {
namespace {

std::expected<AiProfileReferenceInput, std::string> decoded(const std::string& text) {
  auto input = json::decode<AiProfileReferenceInput>(testing::parsed_json(text), json::command_input_rules);
  if (!input) return std::unexpected(input.error().message());
  return *input;
}

TEST(AiProfileReferenceInput, DecodesByTheCommandInputRules) {
  const AiProfileReferenceInput bare{"p", 3, std::nullopt, std::nullopt};
  struct Case {
    std::string text;
    std::expected<AiProfileReferenceInput, std::string> expected;
  };
  const Case cases[] = {
      {R"({"profileId":"p","revision":3})", bare},
      {R"({"profileId":"p","revision":3,"modelId":null,"reasoningEffort":null})", bare},
      {R"({"reasoningEffort":"whatever","modelId":"m","revision":-9,"profileId":"p"})",
       AiProfileReferenceInput{"p", -9, "m", "whatever"}},
      {R"(["p",3,null,null])", bare},
      {R"({"profileId":"p","revision":"3"})", std::unexpected("invalid type: string \"3\", expected i64")},
      {R"({"profileId":"p","revision":3.0})", std::unexpected("invalid type: floating point `3.0`, expected i64")},
      {R"({"profileId":"p"})", std::unexpected("missing field `revision`")},
      {R"({"profileId":"p","revision":3,"model":"m"})",
       std::unexpected("unknown field `model`, expected one of `profileId`, `revision`, `modelId`, `reasoningEffort`")},
      {R"(["p",3])", std::unexpected("invalid length 2, expected struct AiProfileReferenceInput with 4 elements")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(decoded(c.text), c.expected);
  }
}

}  // namespace
}  // namespace tamrel
