// The study scope conversion of a preparation scope: the member limit before anything else,
// members sorted by kind then identifier bytes, the scope rules, a lone member collapsed to its
// own scope, and the refusals' codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.h"
#include "knowledge/semantic_inputs.h"

namespace tamrel::knowledge {
namespace {

const std::string kA = "0123456789abcdef0123456789abcdef";
const std::string kB = "0123456789ABCDEF0123456789ABCDEF";
const std::string kC = "fedcba9876543210fedcba9876543210";

std::vector<MaterialScope> members(std::initializer_list<MaterialScope> list) { return list; }

TEST(SemanticScope, ConversionSortsChecksAndCollapses) {
  // Upper-case hexadecimal sorts before lower case: bytes are compared.
  auto sorted = convert_scope_wire(
      {ScopeKind::selection, std::nullopt,
       members({{MaterialKind::collection, kA}, {MaterialKind::document, kC}, {MaterialKind::document, kA},
                {MaterialKind::deck, kC}, {MaterialKind::document, kB}})});
  ASSERT_TRUE(sorted) << sorted.error().message;
  EXPECT_EQ(*sorted, (StudyScope{ScopeKind::selection, std::nullopt,
                                 members({{MaterialKind::deck, kC}, {MaterialKind::document, kB},
                                          {MaterialKind::document, kA}, {MaterialKind::document, kC},
                                          {MaterialKind::collection, kA}})}));

  auto lone = convert_scope_wire({ScopeKind::selection, std::nullopt, members({{MaterialKind::guide, kB}})});
  ASSERT_TRUE(lone);
  EXPECT_EQ(*lone, (StudyScope{ScopeKind::guide, kB, {}}));
  auto library = convert_scope_wire({ScopeKind::library, std::nullopt, {}});
  ASSERT_TRUE(library);
  EXPECT_EQ(*library, (StudyScope{ScopeKind::library, std::nullopt, {}}));

  std::vector<MaterialScope> sixteen;
  for (char digit : std::string_view("0123456789abcdef")) sixteen.push_back({MaterialKind::deck, kA.substr(0, 31) + digit});
  EXPECT_TRUE(convert_scope_wire({ScopeKind::selection, std::nullopt, sixteen}));
  auto seventeen = sixteen;
  seventeen.push_back({MaterialKind::deck, "not even an identifier"});
  const struct {
    ScopeWire wire;
    CommandError refusal;
  } refusals[] = {
      {{ScopeKind::selection, std::nullopt, seventeen},
       {"invalid_semantic_content", "Select at most 16 study sources."}},
      {{ScopeKind::selection, std::nullopt, {}},
       {"invalid_semantic_content", "Select between one and sixteen explicit study sources."}},
      {{ScopeKind::selection, kA, members({{MaterialKind::deck, kA}})},
       {"invalid_semantic_content", "Select between one and sixteen explicit study sources."}},
      {{ScopeKind::selection, std::nullopt, members({{MaterialKind::deck, kA}, {MaterialKind::deck, kA}})},
       {"invalid_semantic_content", "Study source selections must be distinct and canonically ordered."}},
      {{ScopeKind::selection, std::nullopt, members({{MaterialKind::deck, kA}, {MaterialKind::guide, "abc"}})},
       {"invalid_identifier", "The selected study source identifier is invalid."}},
      {{ScopeKind::guide, kA, members({{MaterialKind::deck, kA}})},
       {"invalid_semantic_content", "Only a selection scope may contain members."}},
      {{ScopeKind::deck, std::nullopt, {}}, {"invalid_semantic_content", "Select study material."}},
      {{ScopeKind::collection, "abc", {}}, {"invalid_identifier", "The study scope identifier is invalid."}},
      {{ScopeKind::general, kA, {}},
       {"invalid_semantic_content", "This study scope must not contain an entity ID."}},
  };
  for (const auto& c : refusals) {
    auto outcome = convert_scope_wire(c.wire);
    ASSERT_FALSE(outcome) << c.refusal.message;
    EXPECT_EQ(outcome.error(), c.refusal);
  }
  // Checked directly, members out of order are refused rather than sorted.
  EXPECT_EQ(validate_study_scope({ScopeKind::selection, std::nullopt,
                                  members({{MaterialKind::guide, kA}, {MaterialKind::deck, kA}})})
                .error()
                .message,
            "Study source selections must be distinct and canonically ordered.");
}

TEST(SemanticScope, PreparationScopeDecodesConvertedAndEncodesTheCheckedForm) {
  auto decoded = json::decode<PreparationScope>(
      *json::parse(R"({"scope":{"members":[{"kind":"document","id":")" + kC + R"("},{"kind":"deck","id":")" + kC +
                   R"("}],"kind":"selection"},"includeConversations":true})"),
      json::command_input_rules);
  ASSERT_TRUE(decoded) << decoded.error().message();
  EXPECT_TRUE(decoded->include_conversations);
  EXPECT_EQ(json::encode(*decoded), R"({"scope":{"kind":"selection","id":null,"members":[{"kind":"deck","id":")" + kC +
                                        R"("},{"kind":"document","id":")" + kC +
                                        R"("}]},"includeConversations":true})");
  auto lone = json::decode<SemanticSearchInput>(
      *json::parse(R"({"operationId":"o","query":"q","selection":{"scope":{"kind":"selection","members":[["document",")" +
                   kA + R"("]]}}})"),
      json::command_input_rules);
  ASSERT_TRUE(lone) << lone.error().message();
  EXPECT_EQ(lone->selection.scope, (StudyScope{ScopeKind::document, kA, {}}));
}

}  // namespace
}  // namespace tamrel::knowledge
