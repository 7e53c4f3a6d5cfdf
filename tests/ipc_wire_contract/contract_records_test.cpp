// The record declarations behind the contract: each one reads back what it writes, and the
// reading rules that stored results and command inputs rely on (which members may be missing,
// which unknown members are skipped or refused).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/json/json.h"
#include "decks/deck_summary_dto.h"
#include "home_summary/home_summary_dto.h"
#include "base/command_error_json.h"
#include "ipc_wire_contract/encoding_fixture.h"
#include "settings/app_settings_dto.h"
#include "startup/session_status.h"
#include "subjects/subject_filing_review_dto.h"
#include "subjects/subject_library_dto.h"

namespace tamrel {
namespace {

template <class T>
void expect_round_trip(const T& record) {
  const std::string text = json::encode(record);
  auto from_text = json::decode_text<T>(text);
  ASSERT_TRUE(from_text) << text << ": " << from_text.error().message();
  EXPECT_EQ(*from_text, record) << text;
  auto from_value = json::decode<T>(*json::parse(text));
  ASSERT_TRUE(from_value) << text << ": " << from_value.error().message();
  EXPECT_EQ(*from_value, record) << text;
}

template <class T>
std::string failure_of(std::string_view text) {
  auto decoded = json::decode_text<T>(text);
  return decoded ? std::string("<decoded>") : decoded.error().message();
}

constexpr std::string_view kDeckMembers =
    R"("id":"d","name":"n","description":"","sourceNoteCount":1,"generatedCardCount":2,)"
    R"("studyableDueCount":0,"createdAt":3,"updatedAt":4,"revision":5)";

TEST(ContractRecords, EveryRecordReadsBackWhatItWrites) {
  expect_round_trip(CommandError("example_error", "Example safe message."));
  expect_round_trip(DeckSummaryDto{.id = "d", .name = "n", .archived_at = -1});
  expect_round_trip(AppSettingsDto{.theme = "synthwave", .desired_retention = 0.87, .speech_auto_send_seconds = 0});
  const LiveRestoreResult restore{.operation_id = "r", .deck_count = 2, .completed = true};
  expect_round_trip(SessionStatus{.generation = 18446744073709551615u, .ready = true, .last_restore = restore});
  expect_round_trip(SessionStatus{});
  expect_round_trip(SubjectLibraryDto{
      .subjects = {SubjectDto{.id = "s", .name = "Biology"}},
      .decks = {SubjectDeckPlacementDto{.deck_id = "a", .subject_id = "s"}, SubjectDeckPlacementDto{.deck_id = "b"}},
      .documents = {SubjectDocumentPlacementDto{.document_id = "c"}},
      .study_ranges = {DocumentStudyRangeDto{.id = "r", .unit_kind = "page", .start_unit = 1, .end_unit = 2}},
      .left_out_document_ids = {"c"}});
  expect_round_trip(SubjectFilingReviewDto{.entity_kind = "note",
                                           .detail = *json::parse(R"({"z":[1,{"y":null}],"a":-2.5})"),
                                           .label = "l"});
  HomeSummaryDto home{.study_date = "2026-01-31"};
  home.subjects.push_back(HomeSubjectSummaryDto{
      .subject_id = "s", .cover = SubjectCoverDto{.page_width = 0.1, .top = -3}, .due_deck_ids = {"a"}});
  home.today.deck_ids = {"a", "b"};
  expect_round_trip(home);
  expect_round_trip(wire_contract::EncodingFixture(wire_contract::EncodingFixtureReady{
      .bytes = {255, 0}, .optional = "x", .signed_value = INT64_MIN, .unsigned_value = UINT64_MAX}));
  expect_round_trip(wire_contract::EncodingFixture(wire_contract::EncodingFixtureEmpty{}));
}

TEST(ContractRecords, DeckSummaryReadingRules) {
  // archivedAt may be missing, and is written back as null; unknown keys are skipped.
  auto without_archived = json::decode_text<DeckSummaryDto>("{" + std::string(kDeckMembers) + R"(,"extra":[1]})");
  ASSERT_TRUE(without_archived) << without_archived.error().message();
  EXPECT_FALSE(without_archived->archived_at.has_value());
  EXPECT_NE(json::encode(*without_archived).find(R"("archivedAt":null,)"), std::string::npos);

  EXPECT_EQ(failure_of<DeckSummaryDto>(R"({"id":"d","id":"e"})"), "duplicate field `id` at line 1 column 14");
  EXPECT_EQ(failure_of<DeckSummaryDto>(R"({"id":"d","name":"n"})"), "missing field `description` at line 1 column 21");

  auto array_form = json::decode_text<DeckSummaryDto>(R"(["d","n","",1,2,0,null,3,4,5])");
  ASSERT_TRUE(array_form) << array_form.error().message();
  EXPECT_EQ(array_form->revision, 5);
  EXPECT_EQ(failure_of<DeckSummaryDto>(R"(["d","n","",1,2,0,null,3,4])"),
            "invalid length 9, expected struct DeckSummaryDto with 10 elements at line 1 column 27");
}

TEST(ContractRecords, SettingsReadingRules) {
  const AppSettingsDto defaults;
  std::string full = json::encode(defaults);
  // The last four members may be left out and take their defaults.
  const std::string_view trailing = R"(,"guidePdfTheme":"sage","guidePdfIncludeNotes":true,)"
                                    R"("lectureAudioWithNewLessons":true,"speechAutoSendSeconds":2)";
  const std::size_t cut = full.find(trailing);
  ASSERT_NE(cut, std::string::npos) << full;
  std::string shortened = full;
  shortened.erase(cut, trailing.size());
  auto decoded = json::decode_text<AppSettingsDto>(shortened);
  ASSERT_TRUE(decoded) << decoded.error().message();
  EXPECT_EQ(*decoded, defaults);

  // Text members are not checked on read: the save validation owns the accepted values.
  auto any_theme = json::decode<AppSettingsDto>(*json::parse(full.replace(full.find("\"dark\""), 6, "\"neon\"")));
  ASSERT_TRUE(any_theme);
  EXPECT_EQ(any_theme->theme, "neon");

  auto value = *json::parse(json::encode(defaults));
  value.as_object().erase("theme");
  EXPECT_EQ(json::decode<AppSettingsDto>(value).error().message(), "missing field `theme`");
  value.as_object().insert_or_assign("theme", "dark");
  value.as_object().insert_or_assign("reduceMotion", true);
  const std::string unknown = json::decode<AppSettingsDto>(value).error().message();
  EXPECT_TRUE(unknown.starts_with("unknown field `reduceMotion`, expected one of `theme`, `uiFont`, ")) << unknown;
  EXPECT_TRUE(unknown.ends_with("`lectureAudioWithNewLessons`, `speechAutoSendSeconds`")) << unknown;
}

TEST(ContractRecords, RestoreResultTakesExactlyItsNineMembers) {
  const std::string text = json::encode(LiveRestoreResult{.operation_id = "r"});
  std::string with_extra = text;
  with_extra.insert(with_extra.size() - 1, R"(,"note":1)");
  EXPECT_TRUE(failure_of<LiveRestoreResult>(with_extra).starts_with("unknown field `note`, expected one of `operationId`"));
  std::string without_completed = text;
  without_completed.erase(without_completed.find(R"(,"completed")"));
  without_completed.push_back('}');
  EXPECT_TRUE(failure_of<LiveRestoreResult>(without_completed).starts_with("missing field `completed`"));
  auto array_form = json::decode_text<LiveRestoreResult>(R"(["r",1,2,3,4,5,6,false,true])");
  ASSERT_TRUE(array_form) << array_form.error().message();
  EXPECT_EQ(array_form->asset_count, 6);
  EXPECT_TRUE(array_form->completed);
}

}  // namespace
}  // namespace tamrel
