// The question-generation policy input: every member defaulted from the default policy (a
// given weight map replacing the default one whole), the family enumeration and its weight map,
// the unsigned widths, and the instructions normalised while they are decoded.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "decode_input.h"
#include "refusal_cases.h"
#include "ipc/records/generation_policy_input.h"

namespace tamrel {
namespace {

using testing::decode_input;
using testing::refusal_of;

constexpr std::string_view kFamilies =
    "expected one of `recall`, `single_choice`, `select_all`, `true_false`, `matching`, `grouping`, `ordering`";

// The policy decoded from `policy` (JSON text) inside a save input of revision 1.
std::expected<GenerationPolicy, std::string> policy_of(std::string_view policy) {
  auto saved = decode_input<SaveGenerationPolicyInput>(R"({"revision":1,"policy":)" + std::string(policy) + "}");
  if (!saved) return std::unexpected(saved.error());
  return saved->policy;
}

std::string refusal_of_policy(std::string_view policy) {
  auto decoded = policy_of(policy);
  return decoded ? std::string("decoded") : decoded.error();
}

TEST(GenerationPolicyInputs, TheDefaultPolicyFillsEveryAbsentMember) {
  const GenerationPolicy defaults = default_generation_policy();
  using F = QuestionFamily;
  EXPECT_EQ(defaults.allowed_types, (std::vector<F>{F::recall, F::single_choice, F::select_all, F::true_false,
                                                    F::matching, F::grouping, F::ordering}));
  EXPECT_EQ(json::encode(defaults),
            R"({"allowedTypes":["recall","single_choice","select_all","true_false","matching","grouping","ordering"],)"
            R"("weights":{"recall":50,"single_choice":10,"select_all":10,"true_false":2,"matching":15,"grouping":10,)"
            R"("ordering":3},"maxCompoundItems":8,"generationInstructions":null})");

  EXPECT_EQ(policy_of("{}"), defaults);
  EXPECT_EQ(policy_of("[]"), defaults);
  GenerationPolicy three = defaults;
  three.max_compound_items = 3;
  EXPECT_EQ(policy_of(R"({"maxCompoundItems":3})"), three);
  EXPECT_EQ(policy_of(R"([null,null])"), std::unexpected(std::string("invalid type: unit value, expected a sequence")));
  EXPECT_EQ(policy_of(R"([["recall"],{},3,"  be brief "])"),
            (GenerationPolicy{{F::recall}, {}, 3, "be brief"}));
}

TEST(GenerationPolicyInputs, MembersAreRefusedByTheirKindWidthAndFamily) {
  const std::vector<std::pair<std::string_view, std::string>> cases = {
      {R"({"maxCompoundItems":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"maxCompoundItems":2.5})", "invalid type: floating point `2.5`, expected u64"},
      {R"({"maxCompoundItems":null})", "invalid type: unit value, expected u64"},
      {R"({"weights":{"recall":65536}})", "invalid value: integer `65536`, expected u16"},
      {R"({"weights":{"recall":-1}})", "invalid value: integer `-1`, expected u16"},
      {R"({"weights":{"recall":1.5}})", "invalid type: floating point `1.5`, expected u16"},
      {R"({"weights":{"essay":1}})", "unknown variant `essay`, " + std::string(kFamilies)},
      {R"({"weights":{"Recall":1}})", "unknown variant `Recall`, " + std::string(kFamilies)},
      {R"({"weights":null})", "invalid type: unit value, expected a map"},
      {R"({"weights":[50]})", "invalid type: sequence, expected a map"},
      {R"({"allowedTypes":null})", "invalid type: unit value, expected a sequence"},
      {R"({"allowedTypes":["Matching"]})", "unknown variant `Matching`, " + std::string(kFamilies)},
      {R"({"allowedTypes":[{"grouping":null,"ordering":null}]})", "invalid value: map, expected map with a single key"},
      {R"({"allowedTypes":[{"grouping":1}]})", "invalid type: integer `1`, expected unit"},
      {R"({"tone":"dry"})",
       "unknown field `tone`, expected one of `allowedTypes`, `weights`, `maxCompoundItems`, `generationInstructions`"},
      {R"([[],{},8,null,1])", "invalid length 5, expected fewer elements in array"},
      {"null", "invalid type: unit value, expected struct GenerationPolicy"},
      {"5", "invalid type: integer `5`, expected struct GenerationPolicy"},
  };
  for (const auto& [policy, expected] : cases) EXPECT_EQ(refusal_of_policy(policy), expected) << policy;

  EXPECT_EQ(refusal_of<SaveGenerationPolicyInput>("[1]"),
            "invalid length 1, expected struct SaveGenerationPolicyInput with 2 elements");
  EXPECT_EQ(refusal_of<SaveGenerationPolicyInput>(R"({"policy":{}})"), "missing field `revision`");
  EXPECT_EQ(refusal_of<SaveGenerationPolicyInput>(R"({"revision":1})"), "missing field `policy`");
  EXPECT_EQ(refusal_of<SaveGenerationPolicyInput>(R"([1,{}])"), "decoded");
}

TEST(GenerationPolicyInputs, WeightsReplaceTheDefaultMapAndKeepFamilyOrder) {
  using F = QuestionFamily;
  EXPECT_EQ(policy_of(R"({"weights":{"recall":100}})")->weights, (QuestionFamilyWeights{{F::recall, 100}}));
  EXPECT_EQ(policy_of(R"({"weights":{}})")->weights, QuestionFamilyWeights{});
  const auto reordered = policy_of(R"({"weights":{"ordering":0,"recall":65535,"grouping":7}})");
  ASSERT_TRUE(reordered) << reordered.error();
  EXPECT_NE(json::encode(*reordered).find(R"("weights":{"recall":65535,"grouping":7,"ordering":0})"),
            std::string::npos);

  EXPECT_EQ(policy_of(R"({"allowedTypes":[]})")->allowed_types, std::vector<F>{});
  EXPECT_EQ(policy_of(R"({"allowedTypes":["matching","matching",{"grouping":null}]})")->allowed_types,
            (std::vector<F>{F::matching, F::matching, F::grouping}));
}

TEST(GenerationPolicyInputs, InstructionsAreNormalisedOrRefusedWhileDecoding) {
  const auto instructions_of = [](const std::string& text) {
    return policy_of(R"({"generationInstructions":)" + json::write(json::Value(text)) + "}");
  };
  struct Row {
    std::string text;
    std::expected<std::optional<std::string>, std::string> expected;
  };
  const std::string at_limit = "a" + std::string(16383, 'b');
  const std::vector<Row> rows = {
      {at_limit, at_limit},
      {"a" + std::string(16384, ' '), std::unexpected(std::string(testing::kInstructionsTooLong))},
      {"a\u0007b", std::unexpected(std::string(testing::kInstructionsControlCharacters))},
      {"a\u0085b", std::unexpected(std::string(testing::kInstructionsControlCharacters))},
      {std::string(16384, ' ') + "\x01", std::unexpected(std::string(testing::kInstructionsTooLong))},
      {"  \n \r\n  ", std::nullopt},
      {"", std::nullopt},
      {"  a\r\nb\rc  ", "a\nb\nc"},
      {"\ta\tb\n", "a\tb"},
  };
  for (const Row& row : rows) {
    auto decoded = instructions_of(row.text);
    SCOPED_TRACE(row.text.substr(0, 20));
    if (row.expected) {
      ASSERT_TRUE(decoded) << decoded.error();
      EXPECT_EQ(decoded->generation_instructions, *row.expected);
    } else {
      EXPECT_EQ(decoded, std::unexpected(row.expected.error()));
    }
  }
  EXPECT_EQ(policy_of(R"({"generationInstructions":null})")->generation_instructions, std::nullopt);
}

}  // namespace
}  // namespace tamrel
