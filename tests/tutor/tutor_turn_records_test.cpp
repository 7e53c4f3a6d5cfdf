// The tutor turn records: the checks of a decoded turn in their order, the attachment limits, the
// canonical request text with its hash (against a golden that a Python oracle also checks), the
// refusal of a reused operation and the stored turn's JSON form.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "base/json/json.h"
#include "tests/support/repeated_text.h"
#include "tutor/tutor_turn_records.h"

namespace tamrel {
namespace {

using testing::repeated;

const std::string kId = "0123456789abcdef0123456789abcdef";

TutorTurnInput turn(std::string_view patch_json) {
  // A valid explain turn, with the members of `patch_json` laid over it.
  json::Value base = *json::parse(R"({"operationId":"0123456789abcdef0123456789abcdef",
      "conversationId":"cccccccccccccccccccccccccccccccc","expectedRevision":2,"mode":"explain","text":"Why?"})");
  json::Value patch = *json::parse(patch_json);
  for (auto& [key, value] : patch.as_object()) base.as_object().insert_or_assign(key, value);
  auto decoded = json::decode<TutorTurnInput>(base, json::command_input_rules);
  EXPECT_TRUE(decoded) << patch_json << (decoded ? "" : decoded.error().message());
  return decoded ? *decoded : TutorTurnInput{};
}

std::string checked(const TutorTurnInput& input) {
  const auto result = validate_tutor_turn_ids(input);
  return result ? std::string("ok") : result.error().code + ": " + result.error().message;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string out = text.str();
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(TutorTurnRecords, ChecksRunInOrderAndTheFirstFailureAnswers) {
  const std::string semantic = "invalid_semantic_content: ";
  const std::string image = R"({"kind":"image","assetId":"0123456789abcdef0123456789abcdef"})";
  const std::string card_focus = R"({"kind":"card","sessionId":"0123456789abcdef0123456789abcdef","cardId":"0123456789abcdef0123456789abcdef","noteRevision":3})";
  struct Case {
    std::string patch;
    std::string expected;
  };
  const Case cases[] = {
      {R"({"operationId":"0123456789ABCDEF0123456789ABCDEF"})", "ok"},
      {R"({"operationId":"0123456789abcdef0123456789abcdeg","expectedRevision":0})",
       "invalid_identifier: The tutor operation identifier is invalid."},
      {R"({"conversationId":"c","expectedRevision":0})", "invalid_identifier: The conversation identifier is invalid."},
      {R"({"expectedRevision":0})", semantic + "The conversation revision is invalid."},
      {R"({"mode":"quiz","text":""})", "ok"},
      {R"({"text":"   "})", semantic + "The tutor message is empty or exceeds its supported size."},
      {R"({"text":"   ","attachments":[)" + image + "]}", "ok"},
      {R"({"text":")" + repeated("\xF0\x9F\x98\x80", 8000) + "\"}", "ok"},
      {R"({"text":")" + repeated("a", 8001) + "\"}", semantic + "The tutor message is empty or exceeds its supported size."},
      {R"({"profileId":"x"})", "invalid_identifier: The tutor profile identifier is invalid."},
      {R"({"questionId":"not-an-id"})", semantic + "Only a quiz answer may reference a question."},
      {R"({"mode":"answer"})", semantic + "Select the quiz question being answered."},
      {R"({"mode":"answer","questionId":"0123456789abcdef0123456789abcdef"})", "ok"},
      {R"({"mode":"answer","questionId":"bad"})", "invalid_identifier: The quiz question identifier is invalid."},
      {R"({"mode":"quiz","replacesTurnId":"0123456789abcdef0123456789abcdef"})",
       semantic + "Only an explanation can replace an earlier answer."},
      {R"({"mode":"quiz","afterQuestionId":"bad"})", "invalid_identifier: The earlier quiz question identifier is invalid."},
      {R"({"afterQuestionId":"0123456789abcdef0123456789abcdef"})", semantic + "Only a quiz question can follow an earlier one."},
      {R"({"mode":"quiz","choice":1})", semantic + "Only a quiz answer may pick an option."},
      {R"({"mode":"hint","attachments":[)" + image + "]}", semantic + "Only a question can carry attachments."},
      {R"({"mode":"hint"})", semantic + "Flashcard hints require the current practice card."},
      {R"({"mode":"hint","focus":{"kind":"card","cardId":"0123456789abcdef0123456789abcdef","noteRevision":1}})",
       semantic + "Flashcard hints require the current practice card."},
      {R"({"mode":"hint","focus":)" + card_focus + "}", "ok"},
      {R"({"focus":{"kind":"card","cardId":"0123456789abcdef0123456789abcdef","noteRevision":0}})",
       semantic + "The focused card revision is invalid."},
      {R"({"focus":{"kind":"guide","documentId":"0123456789abcdef0123456789abcdef","guideId":"0123456789abcdef0123456789abcdef","contentHash":"x"}})",
       semantic + "An overview focus must not include a section fingerprint."},
      {R"({"focus":{"kind":"guide","documentId":"0123456789abcdef0123456789abcdef","guideId":"0123456789abcdef0123456789abcdef","topicId":"0123456789abcdef0123456789abcdef","contentHash":")" +
           repeated("a", 63) + "\"}}",
       semantic + "The focused guide section fingerprint is required."},
      {R"({"focus":{"kind":"guide","documentId":"x","guideId":"0123456789abcdef0123456789abcdef"}})",
       "invalid_identifier: The guide document identifier is invalid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.patch.substr(0, 120));
    EXPECT_EQ(checked(turn(c.patch)), c.expected);
  }
}

TEST(TutorTurnRecords, AttachmentLimits) {
  const auto picture = [](int n) {
    return fmt::format(R"({{"kind":"image","assetId":"{:032x}"}})", n + 1);
  };
  const auto file = [](std::string name, std::string text) {
    json::Object object{{"kind", json::Value("text")}, {"name", json::Value(name)}, {"text", json::Value(text)}};
    return json::write(json::Value(object));
  };
  const auto with = [](const std::vector<std::string>& attachments) {
    std::string list;
    for (const std::string& a : attachments) list += (list.empty() ? "" : ",") + a;
    return checked(turn(R"({"attachments":[)" + list + "]}"));
  };
  const std::string semantic = "invalid_semantic_content: ";
  std::vector<std::string> eight;
  for (int i = 0; i < 8; ++i) eight.push_back(file("f" + std::to_string(i), "t"));
  EXPECT_EQ(with(eight), "ok");
  std::vector<std::string> nine = eight;
  nine.insert(nine.begin(), R"({"kind":"image","assetId":"bad"})");
  EXPECT_EQ(with(nine), semantic + "A message can carry at most 8 attachments.");
  EXPECT_EQ(with({picture(0), picture(1), picture(2), picture(3), picture(4)}),
            semantic + "A message can carry at most 4 pictures.");
  EXPECT_EQ(with({picture(0), picture(0)}), semantic + "The same picture is attached twice.");
  EXPECT_EQ(with({R"({"kind":"image","assetId":"ABCDEF0123456789ABCDEF0123456789","draftId":"d"})"}),
            "invalid_identifier: The attached picture draft identifier is invalid.");
  EXPECT_EQ(with({file(repeated("n", 255), "t")}), "ok");
  EXPECT_EQ(with({file(repeated("n", 256), "t")}),
            semantic + "The attached file name is empty or exceeds its supported size.");
  EXPECT_EQ(with({file("a\tb", "t")}), semantic + "An attached file name is invalid.");
  EXPECT_EQ(with({file("a\xC2\x85", "t")}), semantic + "An attached file name is invalid.");
  EXPECT_EQ(with({file("f", repeated("\xE2\x82\xAC", 30000)), file("g", repeated("x", 30000))}), "ok");
  EXPECT_EQ(with({file("f", repeated("x", 30000)), file("g", repeated("x", 30000)), file("h", "x")}),
            semantic + "The attached files are too long to send together. Attach fewer or shorter files.");
}

TEST(TutorTurnRecords, CanonicalTextHashesDefaultsAlikeAndMatchesTheGolden) {
  const std::string minimal = R"({"mode":"quiz","text":""})";
  const auto hash = [](const TutorTurnInput& input) { return *tutor_request_hash(input); };
  EXPECT_EQ(*encode_tutor_turn_input(turn(R"({"mode":"quiz"})")),
            R"({"operationId":"0123456789abcdef0123456789abcdef","conversationId":"cccccccccccccccccccccccccccccccc","expectedRevision":2,"mode":"quiz","text":"Why?","focus":null,"profileId":null,"includeConversations":false,"questionId":null})");
  EXPECT_EQ(hash(turn(minimal)), hash(turn(R"({"mode":"quiz","text":"","includeConversations":false})")));
  EXPECT_EQ(hash(turn(minimal)), hash(turn(R"({"mode":"quiz","text":"","attachments":[]})")));
  EXPECT_EQ(hash(turn(minimal)), hash(turn(R"({"mode":"quiz","text":"","replacesTurnId":null})")));
  EXPECT_NE(hash(turn(minimal)), hash(turn(R"({"mode":"quiz","text":"","includeConversations":true})")));

  // A reused operation: the same content passes, changed text, mode, choice or attachments not.
  const std::string stored = hash(turn(R"({"mode":"answer","questionId":"0123456789abcdef0123456789abcdef","choice":1})"));
  EXPECT_TRUE(check_tutor_operation_reuse(stored, stored));
  for (const std::string changed :
       {R"({"mode":"answer","questionId":"0123456789abcdef0123456789abcdef","choice":2})",
        R"({"mode":"answer","questionId":"0123456789abcdef0123456789abcdef","choice":1,"text":"other"})",
        R"({"mode":"explain","questionId":"0123456789abcdef0123456789abcdef","choice":1})"}) {
    auto refused = check_tutor_operation_reuse(stored, hash(turn(changed)));
    ASSERT_FALSE(refused) << changed;
    EXPECT_EQ(refused.error().message, "This tutor operation was already used for a different message.");
  }

  auto golden = json::decode<TutorTurnInput>(*json::parse(read_file(TAMREL_TUTOR_GOLDEN_DIR "/tutor_turn_input.json")),
                                             json::command_input_rules);
  ASSERT_TRUE(golden);
  EXPECT_EQ(*encode_tutor_turn_input(*golden), read_file(TAMREL_TUTOR_GOLDEN_DIR "/tutor_turn_canonical.txt"));
  EXPECT_EQ(hash(*golden), read_file(TAMREL_TUTOR_GOLDEN_DIR "/tutor_turn_sha256.txt"));
}

TEST(TutorTurnRecords, StoredTurnHasItsTwentyOneMembersInOrder) {
  TutorTurn stored;
  stored.id = kId;
  stored.operation_id = kId;
  stored.sequence = 1;
  stored.mode = TutorMode::quiz;
  stored.user_text = "Quiz me";
  stored.state = "complete";
  stored.created_at = 1700000000000;
  stored.attachments = {StoredImageAttachment{kId, "cell.png"}, StoredTextAttachment{"n.txt", "t"}};
  EXPECT_EQ(encode_tutor_turn(stored),
            R"({"id":"0123456789abcdef0123456789abcdef","operationId":"0123456789abcdef0123456789abcdef","sequence":1,"mode":"quiz","userText":"Quiz me","assistantText":"","state":"complete","citations":[],"evidenceCurrent":false,"pendingQuestion":false,"feedback":null,"question":null,"questionId":null,"provider":"","model":"","errorCode":"","errorMessage":"","totalTokens":null,"createdAt":1700000000000,"replacedByTurnId":null,"attachments":[{"kind":"image","assetId":"0123456789abcdef0123456789abcdef","name":"cell.png"},{"kind":"text","name":"n.txt","text":"t"}]})");
  auto outcome = json::decode_text<QuizOutcome>(R"("Partial")");
  EXPECT_FALSE(outcome);
  EXPECT_EQ(*json::decode_text<QuizOutcome>(R"("unclear")"), QuizOutcome::unclear);
}

}  // namespace
}  // namespace tamrel
