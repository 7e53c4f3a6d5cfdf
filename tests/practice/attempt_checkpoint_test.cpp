#include "practice/attempt_checkpoint.h"

#include <gtest/gtest.h>

#include <string>

#include "cards/question_grading.h"
#include "tests/practice/captured_question_fake.h"

namespace tamrel::practice {
namespace {

using testing::fake_snapshot_text;

const InstanceIdentity kIdentity{std::string(32, 'a'), std::string(32, 'b'), std::string(32, 'c'), 1};
const std::string kOperation(32, 'd');

LearnerAnswer answer(cards::QuestionResponse response) { return {1, kIdentity.instance_id, std::move(response)}; }

StoredAttempt attempt(std::string_view question, std::int64_t revision, bool assisted, AttemptState state,
                      std::string_view presentation_key = "main") {
  return {1, fake_snapshot_text(kIdentity, question, presentation_key), revision, assisted, std::move(state)};
}

cards::Evaluation graded(std::string_view question, const cards::QuestionResponse& response) {
  auto evaluation = cards::evaluate_question_response(testing::fake_question(question), response);
  EXPECT_TRUE(evaluation.has_value());
  return evaluation ? *evaluation : cards::Evaluation{};
}

StoredAttempt checked(std::int64_t response_time_ms) {
  const cards::QuestionResponse response = cards::SingleChoiceResponse{"a"};
  return attempt("single", 2, false,
                 CheckedState{{{kOperation, 1, answer(response), response_time_ms}, 1000, graded("single", response)}});
}

StoredAttempt revealed(std::string_view question, std::string_view key, std::int64_t revision, bool assisted,
                       std::int64_t expected_revision) {
  return attempt(question, revision, assisted, RevealedState{{{kOperation, expected_revision, 5}, 1000}}, key);
}

StoredAttempt saved(cards::QuestionResponse response, std::int64_t expected_revision, std::int64_t revision,
                    bool assisted, std::string mutation_id = kOperation) {
  return attempt(
      "select_all", revision, assisted,
      AnsweringState{SaveAnswerRequest{std::move(mutation_id), expected_revision, answer(std::move(response))}});
}

class AttemptCheckpoint : public ::testing::Test {
 protected:
  testing::FakeQuestionInstanceServices services_;
};

TEST_F(AttemptCheckpoint, ValidationAnswersTheFirstBrokenRule) {
  const std::string invalid_question = "invalid_question";
  StoredAttempt wrong_count = checked(10);
  std::get<CheckedState>(wrong_count.state).record.evaluation.matched_count = 0;
  StoredAttempt future_check = checked(10);
  std::get<CheckedState>(future_check.state).record.request.expected_revision = 0;
  struct Case {
    const char* label;
    StoredAttempt stored;
    std::string code;  // empty: valid
    std::string message;
  };
  const Case cases[] = {
      {"a fresh attempt", attempt("single", 1, false, AnsweringState{}), "", ""},
      {"an unassisted unanswered attempt at revision 2", attempt("single", 2, false, AnsweringState{}),
       invalid_question, "The unanswered attempt has an invalid revision."},
      {"an assisted unanswered attempt at revision 2", attempt("single", 2, true, AnsweringState{}), "", ""},
      {"revision 0", attempt("single", 0, false, AnsweringState{}), invalid_question,
       "The attempt revision is invalid."},
      {"attempt version 2",
       [] {
         StoredAttempt a = attempt("single", 1, false, AnsweringState{});
         a.attempt_version = 2;
         return a;
       }(),
       "unsupported_question_attempt", "This question-attempt version is not supported."},
      {"a saved answer against revision 3", saved(cards::SelectAllResponse{{"a"}}, 3, 4, false), "", ""},
      {"an assisted saved answer two revisions on", saved(cards::SelectAllResponse{{"a"}}, 3, 5, true), "", ""},
      {"a saved answer three revisions on", saved(cards::SelectAllResponse{{"a"}}, 3, 6, true), invalid_question,
       "The saved answer does not match its receipt."},
      {"a saved answer not in its normal form", saved(cards::SelectAllResponse{{"b", "a"}}, 1, 2, false),
       invalid_question, "The saved answer does not match its receipt."},
      {"a saved answer with a malformed mutation id", saved(cards::SelectAllResponse{{"a"}}, 1, 2, false, "zz"),
       "invalid_identifier", "The answer mutation identifier is invalid."},
      {"a saved answer at the revision limit",
       saved(cards::SelectAllResponse{{"a"}}, std::numeric_limits<std::int64_t>::max(),
             std::numeric_limits<std::int64_t>::max(), false),
       invalid_question, "The attempt revision limit was reached."},
      {"a saved answer of another kind", saved(cards::TrueFalseResponse{true}, 1, 2, false), invalid_question,
       "The response kind does not match the captured question."},
      {"a check after a day exactly", checked(86'400'000), "", ""},
      {"a check after a day and a millisecond", checked(86'400'001), invalid_question,
       "The response time is outside the supported range."},
      {"a check with a negative response time", checked(-1), invalid_question,
       "The response time is outside the supported range."},
      {"a check whose matched count differs from a fresh grading", wrong_count, invalid_question,
       "The checked answer does not match its frozen evidence."},
      {"a check made against revision 0", future_check, invalid_question, "The attempt revision is invalid."},
      {"a reveal of an image target", revealed("occlusion", "target", 2, false, 1), "", ""},
      {"an assisted reveal", revealed("occlusion", "target", 3, true, 2), "", ""},
      {"a reveal on a single-choice question", revealed("single", "main", 2, false, 1), invalid_question,
       "This is not a self-assessed image question."},
      {"a reveal of a target the question lacks", revealed("occlusion", "other", 2, false, 1), invalid_question,
       "The captured image target is unavailable."},
      {"a reveal at the wrong revision", revealed("occlusion", "target", 3, false, 1), invalid_question,
       "The self-assessed reveal does not match its captured evidence."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto validated = validate_question_attempt_checkpoint(json::encode(c.stored));
    if (c.code.empty()) {
      EXPECT_TRUE(validated.has_value()) << validated.error().message;
    } else {
      ASSERT_FALSE(validated.has_value());
      EXPECT_EQ(validated.error(), CommandError(c.code, c.message));
    }
  }
}

TEST_F(AttemptCheckpoint, DecodingIsStrict) {
  const std::string instance = fake_snapshot_text(kIdentity, "single");
  const auto text = [&](std::string_view version, std::string_view state) {
    std::string out = R"({"attemptVersion":)" + std::string(version) + R"(,"instance":)";
    json::encode_into(out, instance);
    return out + R"(,"revision":1,"assisted":false,"state":)" + std::string(state) + "}";
  };
  const std::string malformed = "The attempt has an unsupported or malformed structure.";
  struct Case {
    const char* label;
    std::string checkpoint;
    bool decodes;
  };
  const Case cases[] = {
      {"answering without saved", text("1", R"({"phase":"answering"})"), true},
      {"answering with saved null", text("1", R"({"saved":null,"phase":"answering"})"), true},
      {"checked without a record", text("1", R"({"phase":"checked"})"), false},
      {"answering with an extra member", text("1", R"({"phase":"answering","saved":null,"note":1})"), false},
      {"checked with an extra member", [] {
         std::string checkpoint = json::encode(checked(10));
         return checkpoint.replace(checkpoint.find(R"("phase":"checked")"), 17, R"("phase":"checked","extra":1)");
       }(),
       false},
      {"an unknown phase", text("1", R"({"phase":"graded"})"), false},
      {"attempt version 4294967296", text("4294967296", R"({"phase":"answering"})"), false},
      {"attempt version 1.0", text("1.0", R"({"phase":"answering"})"), false},
      {"text after the record", text("1", R"({"phase":"answering"})") + " x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto validated = validate_question_attempt_checkpoint(c.checkpoint);
    if (c.decodes) {
      ASSERT_TRUE(validated.has_value()) << validated.error().message;
      EXPECT_EQ(validated->state, AttemptState(AnsweringState{}));
      EXPECT_EQ(validated->question.instance_hash, sha256_hex(instance));
    } else {
      ASSERT_FALSE(validated.has_value());
      EXPECT_EQ(validated.error(), CommandError("invalid_question", malformed));
    }
  }
}

TEST_F(AttemptCheckpoint, TheByteBudgetComesBeforeDecoding) {
  std::string text = json::encode(attempt("single", 1, false, AnsweringState{}));
  text.append(kAttemptByteBudget - text.size(), ' ');
  EXPECT_TRUE(validate_question_attempt_checkpoint(text).has_value());
  text.push_back(' ');
  auto over = validate_question_attempt_checkpoint(text);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error(), CommandError("invalid_question", "The attempt exceeds its byte budget."));
}

TEST_F(AttemptCheckpoint, EncodingWritesWhatValidationReadsBack) {
  auto validated = validate_question_attempt_checkpoint(json::encode(checked(10)));
  ASSERT_TRUE(validated.has_value());
  auto encoded = encode_stored_attempt(*validated);
  ASSERT_TRUE(encoded.has_value());
  EXPECT_EQ(*encoded, json::encode(checked(10)));
  EXPECT_NE(encoded->find(R"("instance":"{\"identity\":)"), std::string::npos);  // the snapshot as a string

  QuestionAttempt oversized = *validated;
  oversized.question.snapshot_text.assign(kAttemptByteBudget, 'x');
  auto refused = encode_stored_attempt(oversized);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), CommandError("invalid_question", "The question data exceeds its byte budget."));

  // A snapshot that is not UTF-8 would make the stored checkpoint unreadable.
  QuestionAttempt broken = *validated;
  broken.question.snapshot_text = "\xff";
  auto unencodable = encode_stored_attempt(broken);
  ASSERT_FALSE(unencodable.has_value());
  EXPECT_EQ(unencodable.error(), CommandError("invalid_question", "The attempt could not be encoded."));
}

TEST_F(AttemptCheckpoint, WithoutInstalledServicesEveryCheckpointIsRefused) {
  const QuestionInstanceServices fakes = install_question_instance_services({});
  auto refused = validate_question_attempt_checkpoint(json::encode(attempt("single", 1, false, AnsweringState{})));
  install_question_instance_services(fakes);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, "native_check_unavailable");
}

}  // namespace
}  // namespace tamrel::practice
