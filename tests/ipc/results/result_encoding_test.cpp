// Command results and the error record on the wire: compact text, keys in declaration order with
// absent values written as null, the string escapes, full-width integers, shortest floats, and
// text that is not UTF-8 written with U+FFFD so that every answer stays readable JSON.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "ipc/bridge/invocation.h"
#include "ipc/command_error_record.h"
#include "settings/app_settings_dto.h"
#include "startup/session_status.h"
#include "tests/ipc/results/encoding_routes.h"

namespace tamrel {
namespace {

using testing::value_route_matches_direct_encoding;

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(ResultEncoding, TheErrorRecordIsItsTwoKeysInOrder) {
  EXPECT_EQ(command_error_json(new_command_error(
                "library_generation_changed",
                "The active library changed. Refresh this view; the old request was not executed.")),
            R"({"code":"library_generation_changed","message":"The active library changed. Refresh this view; the old request was not executed."})");
  EXPECT_EQ(command_error_json(new_command_error("c", "a\"b\n\x01\x1b\xC3\xA9/\\\t\b\f\r")),
            "{\"code\":\"c\",\"message\":\"a\\\"b\\n\\u0001\\u001b\xC3\xA9/\\\\\\t\\b\\f\\r\"}");
  // Code and message pass unchanged: no trimming, nothing added.
  EXPECT_EQ(command_error_json(new_command_error(" x ", "")), R"({"code":" x ","message":""})");
}

LiveRestoreResult completed_restore() {
  return {.operation_id = "op",
          .deck_count = 2,
          .card_count = 30,
          .document_count = 4,
          .template_count = 5,
          .review_count = -1,
          .asset_count = 9223372036854775807,
          .restart_required = true,
          .completed = false};
}

TEST(ResultEncoding, TheSessionRecordWritesEveryKeyWithTheGenerationInFull) {
  SessionStatus session{.generation = std::numeric_limits<std::uint64_t>::max(),
                        .ready = true,
                        .restoring = false,
                        .recovery_required = false,
                        .last_restore = std::nullopt};
  EXPECT_EQ(json::encode(session),
            R"({"generation":18446744073709551615,"ready":true,"restoring":false,"recoveryRequired":false,"lastRestore":null})");
  session.last_restore = completed_restore();
  session.generation = 7;
  EXPECT_EQ(json::encode(session),
            R"({"generation":7,"ready":true,"restoring":false,"recoveryRequired":false,"lastRestore":)"
            R"({"operationId":"op","deckCount":2,"cardCount":30,"documentCount":4,"templateCount":5,)"
            R"("reviewCount":-1,"assetCount":9223372036854775807,"restartRequired":true,"completed":false}})");
}

AppSettingsDto chosen_settings(double retention) {
  return {.theme = "synthwave",
          .ui_font = "custom:Noto Sans",
          .card_font = "plex",
          .ui_scale = 125,
          .card_base_size = 20,
          .motion_preference = "reduced",
          .material_preference = "simple",
          .decorative_artwork = false,
          .celebrations_enabled = true,
          .tutorials_enabled = false,
          .confirm_deletions = true,
          .practice_shuffle = false,
          .display_question_on_answer = true,
          .desired_retention = retention,
          .daily_new_limit = 15,
          .daily_review_limit = 0,
          .new_day_start_hour = -3,
          .guide_pdf_theme = "plum",
          .guide_pdf_include_notes = false,
          .lecture_audio_with_new_lessons = true,
          .speech_auto_send_seconds = 2};
}

TEST(ResultEncoding, SettingsWriteTheirTwentyOneKeysInOrderWithTheShortestRetention) {
  const std::string before = R"({"theme":"synthwave","uiFont":"custom:Noto Sans","cardFont":"plex","uiScale":125,)"
                             R"("cardBaseSize":20,"motionPreference":"reduced","materialPreference":"simple",)"
                             R"("decorativeArtwork":false,"celebrationsEnabled":true,"tutorialsEnabled":false,)"
                             R"("confirmDeletions":true,"practiceShuffle":false,"displayQuestionOnAnswer":true,)"
                             R"("desiredRetention":)";
  const std::string after = R"(,"dailyNewLimit":15,"dailyReviewLimit":0,"newDayStartHour":-3,"guidePdfTheme":"plum",)"
                            R"("guidePdfIncludeNotes":false,"lectureAudioWithNewLessons":true,"speechAutoSendSeconds":2})";
  const struct {
    double retention;
    const char* written;
  } cases[] = {
      {0.9, "0.9"},
      {1.0, "1.0"},
      {0.85, "0.85"},
      {1e-7, "1e-7"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::encode(chosen_settings(c.retention)), before + c.written + after) << c.written;
  }
}

TEST(ResultEncoding, AnEmptyListIsAnEmptyArray) {
  EXPECT_EQ(json::encode(std::vector<LiveRestoreResult>{}), "[]");
  EXPECT_EQ(json::encode(std::vector<std::string>{}), "[]");
}

// The answer texts that carry outside text: a result record, the error record, and the
// argument-error string.
std::vector<std::string> answers_carrying(const std::string& text) {
  std::vector<std::string> answers;
  LiveRestoreResult restore = completed_restore();
  restore.operation_id = text;
  answers.push_back(json::encode(restore));
  answers.push_back(command_error_json(new_command_error("file_error", text)));
  Responder responder([&](InvokeAnswer answer) { answers.push_back(std::move(answer.body)); });
  responder.reject_with_text(text);
  return answers;
}

TEST(ResultEncoding, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
  const struct {
    std::string text;
    std::string read_back;
  } cases[] = {
      {"f\xFFo", "f" + kReplacement + "o"},
      {"caf\xC3", "caf" + kReplacement},           // cut inside "é"
      {"\xE2\x82\xAC\xE2\x82", "\xE2\x82\xAC" + kReplacement},  // a whole "€", then one cut
  };
  for (const auto& c : cases) {
    for (const std::string& answer : answers_carrying(c.text)) {
      SCOPED_TRACE(answer);
      // nlohmann-json refuses invalid UTF-8, so it reading the answer shows the text is valid.
      nlohmann::json oracle;
      ASSERT_NO_THROW(oracle = nlohmann::json::parse(answer));
      const nlohmann::json& carried =
          oracle.is_string() ? oracle : (oracle.contains("message") ? oracle["message"] : oracle["operationId"]);
      EXPECT_EQ(carried.get<std::string>(), c.read_back);
    }
  }
}

TEST(ResultEncoding, BuildingAValueFirstWritesTheSameBytesAsDirectEncoding) {
  const LiveRestoreResult restore = completed_restore();
  const json::Value restore_value(json::Object{
      {"operationId", "op"},
      {"deckCount", 2},
      {"cardCount", 30},
      {"documentCount", 4},
      {"templateCount", 5},
      {"reviewCount", -1},
      {"assetCount", std::int64_t{9223372036854775807}},
      {"restartRequired", true},
      {"completed", false},
  });
  EXPECT_TRUE(value_route_matches_direct_encoding(restore, restore_value));

  const SessionStatus session{.generation = std::numeric_limits<std::uint64_t>::max(),
                              .ready = false,
                              .restoring = true,
                              .recovery_required = true,
                              .last_restore = restore};
  const json::Value session_value(json::Object{
      {"generation", json::Value::from_u64(std::numeric_limits<std::uint64_t>::max())},
      {"ready", false},
      {"restoring", true},
      {"recoveryRequired", true},
      {"lastRestore", restore_value},
  });
  EXPECT_TRUE(value_route_matches_direct_encoding(session, session_value));

  // A record built with its keys in another order is not the same record on the wire.
  json::Value reordered = restore_value;
  reordered.as_object().erase("operationId");
  reordered.as_object().insert_or_assign("operationId", "op");
  EXPECT_FALSE(value_route_matches_direct_encoding(restore, reordered));

  for (double retention : {0.9, 1.0, 1e21, 5e-324}) {
    const AppSettingsDto settings = chosen_settings(retention);
    auto settings_value = json::parse(json::encode(settings));
    ASSERT_TRUE(settings_value);
    EXPECT_TRUE(value_route_matches_direct_encoding(settings, *settings_value)) << retention;
  }
}

}  // namespace
}  // namespace tamrel
