// The tutor-conversation input records: full-length array forms, optional project and page
// cursor, the signed 64-bit revisions at their limits, and keys of one record refused by another.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "decode_input.h"
#include "refusal_cases.h"
#include "ipc/records/tutor_conversation_inputs.h"

namespace tamrel {
namespace {

using testing::decode_input;
using testing::expect_refusals;
using testing::refusal_of;

TEST(TutorConversationInputs, RevisionsAreSigned64BitIntegersJudgedLater) {
  const auto rename = [](std::string_view revision) {
    return refusal_of<RenameConversationInput>(
        R"({"operationId":"o","conversationId":"c","title":"","expectedOrganizationRevision":)" + std::string(revision) +
        "}");
  };
  EXPECT_EQ(rename("9223372036854775807"), "decoded");
  EXPECT_EQ(rename("-9223372036854775808"), "decoded");
  EXPECT_EQ(rename("0"), "decoded");
  EXPECT_EQ(rename("9223372036854775808"), "invalid value: integer `9223372036854775808`, expected i64");
  EXPECT_EQ(rename("3.0"), "invalid type: floating point `3.0`, expected i64");
  EXPECT_EQ(rename(R"("3")"), R"(invalid type: string "3", expected i64)");
}

TEST(TutorConversationInputs, OptionalMembersMustStandInTheArrayForm) {
  const MoveConversationInput unfiled{"o", "c", 4, std::nullopt, true};
  EXPECT_EQ(decode_input<MoveConversationInput>(
                R"({"operationId":"o","conversationId":"c","expectedOrganizationRevision":4,"applyProjectDefault":true})"),
            unfiled);
  EXPECT_EQ(decode_input<MoveConversationInput>(R"(["o","c",4,null,true])"), unfiled);
  EXPECT_EQ(decode_input<ConversationPageInput>(R"({"conversationId":"c"})"),
            (ConversationPageInput{"c", std::nullopt}));
  EXPECT_EQ(decode_input<ConversationPageInput>(R"(["c",null])"), (ConversationPageInput{"c", std::nullopt}));
  EXPECT_EQ(decode_input<ConversationPageInput>(R"(["c",12])"), (ConversationPageInput{"c", 12}));

  expect_refusals<MoveConversationInput>({
      {R"({"operationId":"o","conversationId":"c","expectedOrganizationRevision":4})",
       "missing field `applyProjectDefault`"},
      {R"({"operationId":"o","conversationId":"c","expectedOrganizationRevision":4,"applyProjectDefault":null})",
       "invalid type: unit value, expected a boolean"},
      {R"(["o","c",4,null])", "invalid length 4, expected struct MoveConversationInput with 5 elements"},
  });
  expect_refusals<ConversationPageInput>({
      {R"(["c"])", "invalid length 1, expected struct ConversationPageInput with 2 elements"},
  });
  expect_refusals<SetConversationArchivedInput>({
      {R"(["o","c",1,true])", "decoded"},
      {R"(["o","c",1,1])", "invalid type: integer `1`, expected a boolean"},
      {R"(["o","c",1,"yes"])", R"(invalid type: string "yes", expected a boolean)"},
      {R"(["o","c",1])", "invalid length 3, expected struct SetConversationArchivedInput with 4 elements"},
  });
  expect_refusals<DeleteConversationInput>({
      {R"({"operationId":"o","conversationId":"c"})", "missing field `expectedRevision`"},
      {R"(["o","c",1,2])", "decoded"},
      {R"(["o","c",1,2,3])", "invalid length 5, expected fewer elements in array"},
  });
  expect_refusals<RenameConversationInput>({
      {R"({"operationId":"o","conversationId":"c","expectedOrganizationRevision":1,"title":"t","expectedRevision":1})",
       "unknown field `expectedRevision`, expected one of `operationId`, `conversationId`, "
       "`expectedOrganizationRevision`, `title`"},
      {R"("c")", R"(invalid type: string "c", expected struct RenameConversationInput)"},
  });
}

}  // namespace
}  // namespace tamrel
