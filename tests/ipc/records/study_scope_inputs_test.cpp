// The study scope as a field of command inputs: a selection put in canonical order and checked,
// a lone member collapsed to its own scope, the member limit before any other step (also for a
// very long list), the array form of the wire record, and a scope refusal ending the decoding of
// the record that holds it before its later keys are looked at.
#include <gtest/gtest.h>

#include <string>

#include "decode_input.h"
#include "knowledge/semantic_inputs.h"
#include "record_shapes.h"

namespace tamrel {
namespace {

using knowledge::MaterialKind;
using knowledge::MaterialScope;
using knowledge::PreparationScope;
using knowledge::ScopeKind;
using knowledge::StudyScope;
using testing::decode_input;
using testing::refusal_of;

const std::string kDeck = "0123456789abcdef0123456789abcdef";
const std::string kUpper = "0123456789ABCDEF0123456789ABCDEF";

std::string scope_input(const std::string& scope) { return R"({"scope":)" + scope + "}"; }

std::string members_of_kind(const std::string& kind, int count) {
  std::string list = "[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) list += ",";
    list += R"({"kind":"deck","id":")" + kDeck + R"("})";
  }
  return R"({"kind":")" + kind + R"(","members":)" + list + "]}";
}

TEST(StudyScopeInputs, SelectionsAreCanonicalAndALoneMemberBecomesItsOwnScope) {
  const struct {
    const char* name;
    std::string scope;
    StudyScope expected;
  } cases[] = {
      {"document then deck",
       R"({"kind":"selection","members":[["document",")" + kUpper + R"("],{"kind":"deck","id":")" + kDeck + R"("}]})",
       {ScopeKind::selection, std::nullopt, {{MaterialKind::deck, kDeck}, {MaterialKind::document, kUpper}}}},
      {"one document",
       R"({"kind":"selection","members":[["document",")" + kDeck + R"("]]})",
       {ScopeKind::document, kDeck, {}}},
      {"upper-case id kept", R"({"kind":"deck","id":")" + kUpper + R"("})", {ScopeKind::deck, kUpper, {}}},
      {"library array with null id", R"(["library",null])", {ScopeKind::library, std::nullopt, {}}},
      {"members left out", R"({"kind":"general"})", {ScopeKind::general, std::nullopt, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = decode_input<PreparationScope>(scope_input(c.scope));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->scope, c.expected);
    EXPECT_FALSE(decoded->include_conversations);
  }
}

TEST(StudyScopeInputs, RefusalsCarryTheCheckOrTheReaderText) {
  const std::string twice_apart = R"({"kind":"selection","members":[["deck",")" + kDeck + R"("],["document",")" +
                                  kUpper + R"("],["deck",")" + kDeck + R"("]]})";
  const struct {
    std::string input;
    std::string refusal;
  } cases[] = {
      {scope_input(twice_apart), "Study source selections must be distinct and canonically ordered."},
      {scope_input(members_of_kind("general", 17)), "Select at most 16 study sources."},
      {scope_input(members_of_kind("selection", 17)), "Select at most 16 study sources."},
      {scope_input(R"(["library"])"), "invalid length 1, expected struct ScopeWire with 3 elements"},
      {scope_input(R"({"kind":"library","id":")" + kDeck + R"("})"), "This study scope must not contain an entity ID."},
      {scope_input(R"({"kind":"selection","members":[]})"), "Select between one and sixteen explicit study sources."},
      {scope_input(R"({"kind":"deck","members":null})"), "invalid type: unit value, expected a sequence"},
      {scope_input(R"({"Kind":"deck"})"), "unknown field `Kind`, expected one of `kind`, `id`, `members`"},
      {scope_input(R"({"kind":"selection","members":[{"kind":"note","id":"x"}]})"),
       "unknown variant `note`, expected one of `deck`, `document`, `guide`, `collection`"},
      // The scope's refusal ends decoding before the unknown key after it.
      {R"({"scope":{"kind":"deck"},"x":1})", "Select study material."},
      {R"({"includeConversations":null,"scope":{"kind":"deck"}})", "invalid type: unit value, expected a boolean"},
      {R"("x")", R"(invalid type: string "x", expected struct PreparationScope)"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal_of<PreparationScope>(c.input), c.refusal) << c.input;
  testing::expect_wrong_kinds_refused<PreparationScope>("PreparationScope", 2, "missing field `scope`");
}

TEST(StudyScopeInputs, AHugeMemberListIsRefusedByItsCount) {
  // Members that are not even identifiers: the count is refused before any of them is checked.
  std::string list = "[";
  for (int i = 0; i < 100000; ++i) list += i == 0 ? R"(["deck","?"])" : R"(,["deck","?"])";
  list += "]";
  EXPECT_EQ(refusal_of<PreparationScope>(scope_input(R"({"kind":"selection","members":)" + list + "}")),
            "Select at most 16 study sources.");
}

}  // namespace
}  // namespace tamrel
