// The tutor project, memory and conversation inputs: study-scope fields converted while they are
// decoded (a selection of one source becoming that source's scope, seventeen refused), a required
// scope against an optional one, the memory actions by their exact names, the strict key lists,
// and the exact array lengths.
#include "ipc/records/tutor_project_inputs.h"

#include <gtest/gtest.h>

#include <string>

#include "decode_input.h"
#include "record_shapes.h"

namespace tamrel {
namespace {

using knowledge::ScopeKind;
using knowledge::StudyScope;
using testing::decode_input;
using testing::refusal_of;

const std::string kId = "0123456789abcdef0123456789abcdef";

std::string selection_of(int count) {
  std::string members;
  for (int i = 0; i < count; ++i) {
    members += (i == 0 ? "" : ",") + std::string(R"(["guide",")") + kId + R"("])";
  }
  return R"({"kind":"selection","members":[)" + members + "]}";
}

TEST(TutorProjectInputs, ScopesAreConvertedWhereTheyStand) {
  const StudyScope guide{ScopeKind::guide, kId, {}};
  EXPECT_EQ(decode_input<CreateTutorProjectInput>(R"(["o","t","","",)" + selection_of(1) + "]"),
            (CreateTutorProjectInput{"o", "t", "", "", guide}));
  EXPECT_EQ(decode_input<UpdateTutorProjectInput>(R"(["o","p",-1,"t","d","i",{"kind":"library"}])"),
            (UpdateTutorProjectInput{"o", "p", -1, "t", "d", "i", {ScopeKind::library, std::nullopt, {}}}));
  EXPECT_EQ(decode_input<CreateProjectConversationInput>(R"({"operationId":"o","projectId":"p","title":"t"})"),
            (CreateProjectConversationInput{"o", "p", "t", std::nullopt}));
  EXPECT_EQ(decode_input<CreateProjectConversationInput>(R"(["o","p","t",null])"),
            (CreateProjectConversationInput{"o", "p", "t", std::nullopt}));
  EXPECT_EQ(decode_input<CreateProjectConversationInput>(R"(["o","p","t",)" + selection_of(1) + "]"),
            (CreateProjectConversationInput{"o", "p", "t", guide}));
  EXPECT_EQ(decode_input<CreateConversationInput>(R"({"title":"t","scope":["general",null],"operationId":"o"})"),
            (CreateConversationInput{"o", {ScopeKind::general, std::nullopt, {}}, "t"}));
}

TEST(TutorProjectInputs, OtherRecordsDecodeByKeyAndPosition) {
  EXPECT_EQ(decode_input<ChangeTutorMemoryInput>(R"(["o","c",0,"forget_earlier"])"),
            (ChangeTutorMemoryInput{"o", "c", 0, MemoryAction::forget_earlier}));
  EXPECT_EQ(decode_input<ChangeTutorMemoryInput>(R"(["o","c",-2,{"deny_retrieval":null}])")->action,
            MemoryAction::deny_retrieval);
  EXPECT_EQ(decode_input<SetTutorProjectArchivedInput>(R"(["o","p",3,true])"),
            (SetTutorProjectArchivedInput{"o", "p", 3, true}));
  EXPECT_EQ(decode_input<DeleteTutorProjectInput>(R"(["o","p",3])"), (DeleteTutorProjectInput{"o", "p", 3}));
  EXPECT_EQ(decode_input<TutorFigureInput>(R"(["turn","doc","fig"])"), (TutorFigureInput{"turn", "doc", "fig"}));
  EXPECT_EQ(decode_input<TutorImageInputQuery>("{}"), TutorImageInputQuery{});
  EXPECT_EQ(decode_input<TutorImageInputQuery>(R"([null])"), TutorImageInputQuery{});
  EXPECT_EQ(decode_input<TutorImageInputQuery>(R"({"profileId":"p"})"), TutorImageInputQuery{"p"});
}

TEST(TutorProjectInputs, Refusals) {
  const std::string project = R"({"operationId":"o","title":"t","description":"d","instructions":"i","defaultScope":)";
  const struct {
    std::string refusal;
    std::string answer;
  } cases[] = {
      {refusal_of<CreateTutorProjectInput>(project + selection_of(17) + "}"), "Select at most 16 study sources."},
      // The scope's refusal ends decoding before the unknown key after it.
      {refusal_of<CreateTutorProjectInput>(project + R"({"kind":"deck"},"name":"x"})"), "Select study material."},
      {refusal_of<CreateTutorProjectInput>(R"({"name":"x"})"),
       "unknown field `name`, expected one of `operationId`, `title`, `description`, `instructions`, `defaultScope`"},
      {refusal_of<CreateProjectConversationInput>(R"({"scopeId":"x"})"),
       "unknown field `scopeId`, expected one of `operationId`, `projectId`, `title`, `scope`"},
      {refusal_of<CreateConversationInput>(R"({"operationId":"o","scope":null,"title":"t"})"),
       "invalid type: unit value, expected struct ScopeWire"},
      {refusal_of<CreateConversationInput>(R"({"operationId":"o","title":"t"})"), "missing field `scope`"},
      {refusal_of<CreateProjectConversationInput>(R"(["o","p","t"])"),
       "invalid length 3, expected struct CreateProjectConversationInput with 4 elements"},
      {refusal_of<UpdateTutorProjectInput>(R"({"operationId":"o","projectId":"p","expectedRevision":1,"title":"t",)"
                                           R"("instructions":"i","defaultScope":{"kind":"general"}})"),
       "missing field `description`"},
      {refusal_of<UpdateTutorProjectInput>(R"({"expectedRevision":3.0})"),
       "invalid type: floating point `3.0`, expected i64"},
      {refusal_of<DeleteTutorProjectInput>(R"({"expectedRevision":"3"})"), R"(invalid type: string "3", expected i64)"},
      {refusal_of<SetTutorProjectArchivedInput>(R"(["o","p",1,1])"), "invalid type: integer `1`, expected a boolean"},
      {refusal_of<SetTutorProjectArchivedInput>(R"(["o","p",1,"true"])"),
       R"(invalid type: string "true", expected a boolean)"},
      {refusal_of<ChangeTutorMemoryInput>(R"(["o","c",1,"Forget_earlier"])"),
       "unknown variant `Forget_earlier`, expected one of `enable_history`, `disable_history`, `allow_retrieval`, "
       "`deny_retrieval`, `forget_earlier`"},
      {refusal_of<ChangeTutorMemoryInput>(R"(["o","c",1,"forget"])"),
       "unknown variant `forget`, expected one of `enable_history`, `disable_history`, `allow_retrieval`, "
       "`deny_retrieval`, `forget_earlier`"},
      {refusal_of<TutorFigureInput>(R"(["turn","doc"])"),
       "invalid length 2, expected struct TutorFigureInput with 3 elements"},
      {refusal_of<TutorImageInputQuery>(R"({"x":1})"), "unknown field `x`, expected `profileId`"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.refusal, c.answer);
}

TEST(TutorProjectInputs, WrongKindsAreAnsweredWithATextForEveryRecord) {
  testing::expect_wrong_kinds_refused<CreateTutorProjectInput>("CreateTutorProjectInput", 5,
                                                               "missing field `operationId`");
  testing::expect_wrong_kinds_refused<UpdateTutorProjectInput>("UpdateTutorProjectInput", 7,
                                                               "missing field `operationId`");
  testing::expect_wrong_kinds_refused<SetTutorProjectArchivedInput>("SetTutorProjectArchivedInput", 4,
                                                                    "missing field `operationId`");
  testing::expect_wrong_kinds_refused<DeleteTutorProjectInput>("DeleteTutorProjectInput", 3,
                                                               "missing field `operationId`");
  testing::expect_wrong_kinds_refused<CreateConversationInput>("CreateConversationInput", 3,
                                                               "missing field `operationId`");
  testing::expect_wrong_kinds_refused<CreateProjectConversationInput>("CreateProjectConversationInput", 4,
                                                                      "missing field `operationId`");
  testing::expect_wrong_kinds_refused<ChangeTutorMemoryInput>("ChangeTutorMemoryInput", 4,
                                                              "missing field `operationId`");
  testing::expect_wrong_kinds_refused<TutorFigureInput>("TutorFigureInput", 3, "missing field `turnId`");
  testing::expect_wrong_kinds_refused<TutorImageInputQuery>("TutorImageInputQuery", 1, "decoded");
}

}  // namespace
}  // namespace tamrel
