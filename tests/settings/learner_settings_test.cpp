// Learner settings: reading with defaults and the older-key translations, the save's checks in
// their order, and the store's single transaction.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/wall_clock.h"
#include "settings/app_settings_checks.h"
#include "settings/app_settings_store.h"
#include "settings_library.h"

namespace tamrel {
namespace {

using testing::run_sql;
using testing::settings_library;
using testing::stored_rows;
using testing::StoredRow;

constexpr std::int64_t kSaveTime = 1'700'000'000'123;

// A save request as the front end sends it.
constexpr std::string_view kSubmitted =
    R"({"theme":"light","uiFont":"system","cardFont":"plex","uiScale":110,"cardBaseSize":18,)"
    R"("motionPreference":"reduced","materialPreference":"automatic","decorativeArtwork":true,)"
    R"("celebrationsEnabled":true,"tutorialsEnabled":false,"confirmDeletions":true,"practiceShuffle":true,)"
    R"("displayQuestionOnAnswer":true,"desiredRetention":0.85,"dailyNewLimit":20,"dailyReviewLimit":200,)"
    R"("newDayStartHour":4,"guidePdfTheme":"sage","guidePdfIncludeNotes":true,"lectureAudioWithNewLessons":true})";

AppSettingsDto submitted() {
  auto decoded = json::decode_text<AppSettingsDto>(kSubmitted);
  EXPECT_TRUE(decoded) << decoded.error().message();
  return *decoded;
}

class LearnerSettings : public ::testing::Test {
 protected:
  platform::FakeWallClock clock_{kSaveTime};
  platform::ScopedWallClock installed_clock_{clock_};
};

TEST_F(LearnerSettings, FreshLibraryAnswersSeededValuesAndDefaults) {
  const auto database = settings_library();
  auto settings = get_settings(database);
  ASSERT_TRUE(settings) << settings.error().message;
  EXPECT_EQ(json::encode(*settings),
            R"({"theme":"dark","uiFont":"plex","cardFont":"plex","uiScale":100,"cardBaseSize":18,)"
            R"("motionPreference":"system","materialPreference":"automatic","decorativeArtwork":true,)"
            R"("celebrationsEnabled":true,"tutorialsEnabled":false,"confirmDeletions":true,)"
            R"("practiceShuffle":true,"displayQuestionOnAnswer":true,"desiredRetention":0.9,)"
            R"("dailyNewLimit":20,"dailyReviewLimit":200,"newDayStartHour":4,"guidePdfTheme":"sage",)"
            R"("guidePdfIncludeNotes":true,"lectureAudioWithNewLessons":true,"speechAutoSendSeconds":2})");
}

TEST_F(LearnerSettings, MotionPreferenceIsDerivedFromOlderKeysOnlyWithoutItsOwnRow) {
  struct Case {
    std::string rows;  // VALUES of the stored rows, empty for none
    std::string_view expected;
  };
  const std::vector<Case> cases = {
      {"", "system"},
      {R"(('animationsEnabled', 'false', 0))", "none"},
      {R"(('animationsEnabled', 'false', 0), ('reduceMotion', 'true', 0))", "none"},
      {R"(('animationsEnabled', 'true', 0), ('reduceMotion', 'true', 0))", "reduced"},
      {R"(('reduceMotion', 'true', 0))", "reduced"},
      {R"(('animationsEnabled', 'true', 0), ('reduceMotion', 'false', 0))", "system"},
      // A stored preference wins over the older keys and is answered as stored, "full" included.
      {R"(('motionPreference', '"full"', 5), ('animationsEnabled', 'false', 0))", "full"},
  };
  for (const Case& c : cases) {
    const auto database = settings_library(false);
    if (!c.rows.empty()) run_sql(database, "INSERT INTO app_settings (key, value_json, updated_at) VALUES " + c.rows);
    auto settings = get_settings(database);
    ASSERT_TRUE(settings) << c.rows;
    EXPECT_EQ(settings->motion_preference, c.expected) << c.rows;
  }
}

TEST_F(LearnerSettings, FontChoices) {
  const std::string family_200(200, 'a');
  struct Case {
    std::string choice;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"system", true},
      {"space-grotesk", true},
      {"roboto-slab", true},
      {"Plex", false},
      {"plex ", false},
      {"custom:", false},
      {"custom:   ", false},
      {"custom:\u3000\u00a0", false},  // Unicode white space only
      {"custom:" + family_200, true},
      {"custom:" + family_200 + "b", false},
      {"custom:" + std::string(100, 'a') + "\u00e9" + std::string(97, 'a'), true},  // 199 bytes
      {"custom:" + std::string(100, 'a') + "\u00e9" + std::string(99, 'a'), false},  // 201 bytes
      {"custom:Source Serif Pro", true},
      {"custom: Fira \"Code\" ", true},
      {"custom:Fira<Code", false},
      {"custom:Fira\tCode", false},
      {"custom:Fira\x7f" "Code", false},
      {"custom:Fira\u0085Code", false},
      {"custom:Fira\u00a0Code", true},
      {"custom:a/b", false},
      {"custom:a;b", false},
      {"custom:a>b", false},
      {"custom:a\\b", false},
      {"custom:a{b", false},
      {"custom:a}b", false},
      {"Custom:Lato", false},
  };
  for (const Case& c : cases) {
    const auto checked = check_font_choice(c.choice);
    EXPECT_EQ(checked.has_value(), c.accepted) << c.choice;
    if (!checked) {
      EXPECT_EQ(checked.error(),
                CommandError("invalid_font", "Select a built-in font or enter a valid installed font family."));
    }
  }
}

TEST_F(LearnerSettings, ChecksRunInOrderAndTheFirstFailureAnswers) {
  using Change = std::function<void(AppSettingsDto&)>;
  struct Case {
    const char* name;
    Change change;
    std::string_view code;  // empty: accepted
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {"submitted", [](AppSettingsDto&) {}, ""},
      {"every theme", [](AppSettingsDto& s) { s.theme = "synthwave"; }, ""},
      {"unknown theme", [](AppSettingsDto& s) { s.theme = "Dark"; }, "invalid_theme"},
      {"theme before font", [](AppSettingsDto& s) { s.theme = "neon"; s.ui_font = "Plex"; }, "invalid_theme"},
      {"card font", [](AppSettingsDto& s) { s.card_font = "custom:"; }, "invalid_font"},
      {"font before motion", [](AppSettingsDto& s) { s.card_font = "x"; s.motion_preference = "x"; }, "invalid_font"},
      {"motion", [](AppSettingsDto& s) { s.motion_preference = "fast"; }, "invalid_motion_preference"},
      {"material", [](AppSettingsDto& s) { s.material_preference = "glass"; }, "invalid_material_preference"},
      {"scale 80", [](AppSettingsDto& s) { s.ui_scale = 80; }, ""},
      {"scale 140", [](AppSettingsDto& s) { s.ui_scale = 140; }, ""},
      {"scale 79", [](AppSettingsDto& s) { s.ui_scale = 79; }, "invalid_ui_scale"},
      {"scale 141", [](AppSettingsDto& s) { s.ui_scale = 141; }, "invalid_ui_scale"},
      {"scale before limits", [](AppSettingsDto& s) { s.ui_scale = 0; s.daily_new_limit = -5; }, "invalid_ui_scale"},
      {"card size 12", [](AppSettingsDto& s) { s.card_base_size = 12; }, ""},
      {"card size 32", [](AppSettingsDto& s) { s.card_base_size = 32; }, ""},
      {"card size 11", [](AppSettingsDto& s) { s.card_base_size = 11; }, "invalid_card_size"},
      {"card size 33", [](AppSettingsDto& s) { s.card_base_size = 33; }, "invalid_card_size"},
      {"new limit 0", [](AppSettingsDto& s) { s.daily_new_limit = 0; }, ""},
      {"new limit 10000", [](AppSettingsDto& s) { s.daily_new_limit = 10000; }, ""},
      {"new limit 10001", [](AppSettingsDto& s) { s.daily_new_limit = 10001; }, "invalid_daily_limit"},
      {"new limit -1", [](AppSettingsDto& s) { s.daily_new_limit = -1; }, "invalid_daily_limit"},
      {"review limit -1", [](AppSettingsDto& s) { s.daily_review_limit = -1; }, "invalid_daily_limit"},
      {"review limit 10001", [](AppSettingsDto& s) { s.daily_review_limit = 10001; }, "invalid_daily_limit"},
      {"guide theme", [](AppSettingsDto& s) { s.guide_pdf_theme = "Sage"; }, "invalid_guide_pdf_theme"},
      {"speech 0", [](AppSettingsDto& s) { s.speech_auto_send_seconds = 0; }, ""},
      {"speech 10", [](AppSettingsDto& s) { s.speech_auto_send_seconds = 10; }, ""},
      {"speech 11", [](AppSettingsDto& s) { s.speech_auto_send_seconds = 11; }, "invalid_speech_auto_send"},
      {"speech -1", [](AppSettingsDto& s) { s.speech_auto_send_seconds = -1; }, "invalid_speech_auto_send"},
      {"hour 0", [](AppSettingsDto& s) { s.new_day_start_hour = 0; }, ""},
      {"hour 23", [](AppSettingsDto& s) { s.new_day_start_hour = 23; }, ""},
      {"hour 24", [](AppSettingsDto& s) { s.new_day_start_hour = 24; }, "invalid_new_day_start_hour"},
      {"hour -1", [](AppSettingsDto& s) { s.new_day_start_hour = -1; }, "invalid_new_day_start_hour"},
      {"retention 0.8", [](AppSettingsDto& s) { s.desired_retention = 0.8; }, ""},
      {"retention 0.97", [](AppSettingsDto& s) { s.desired_retention = 0.97; }, ""},
      {"retention 0.79", [](AppSettingsDto& s) { s.desired_retention = 0.79; }, "invalid_desired_retention"},
      {"retention 0.971", [](AppSettingsDto& s) { s.desired_retention = 0.971; }, "invalid_desired_retention"},
      {"retention NaN", [=](AppSettingsDto& s) { s.desired_retention = nan; }, "invalid_desired_retention"},
      {"hour before retention", [](AppSettingsDto& s) { s.new_day_start_hour = 30; s.desired_retention = 2; },
       "invalid_new_day_start_hour"},
  };
  for (const Case& c : cases) {
    AppSettingsDto settings = submitted();
    c.change(settings);
    const auto checked = validate_app_settings(settings);
    EXPECT_EQ(checked ? std::string_view() : std::string_view(checked.error().code), c.code) << c.name;
  }

  // The two messages that carry their limits.
  AppSettingsDto limits = submitted();
  limits.daily_review_limit = 20'000;
  EXPECT_EQ(validate_app_settings(limits).error().message, "Daily card limits must be between 0 and 10000.");
  limits = submitted();
  limits.speech_auto_send_seconds = 60;
  EXPECT_EQ(validate_app_settings(limits).error().message,
            "The pause before a spoken question is sent must be between 0 and 10 seconds.");
}

TEST_F(LearnerSettings, SaveWritesAllMembersWithOneTimeAndRemovesOnlyRetiredKeys) {
  const auto database = settings_library();
  run_sql(database, R"sql(INSERT INTO app_settings (key, value_json, updated_at) VALUES
      ('animationsEnabled', 'false', 3), ('deckViewDensity', '"compact"', 3), ('aiReasoningEffort', '"high"', 3),
      ('olderVersionKey', '[1,2]', 7))sql");
  AppSettingsDto settings = submitted();
  settings.card_font = "custom:Fira \"Code\" Mono";
  settings.desired_retention = 0.9;
  settings.speech_auto_send_seconds = 0;
  settings.daily_new_limit = 0;

  auto saved = save_settings(database, settings);
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(*saved, settings);

  const auto rows = stored_rows(database);
  EXPECT_EQ(rows.size(), 22u);
  for (const auto& [key, row] : rows) {
    if (key != "olderVersionKey") {
      EXPECT_EQ(row.updated_at, kSaveTime) << key;
    }
  }
  EXPECT_EQ(rows.at("olderVersionKey"), (StoredRow{"[1,2]", 7}));
  for (const char* retired : {"animationsEnabled", "reduceMotion", "deckViewDensity", "aiReasoningEffort"}) {
    EXPECT_FALSE(rows.contains(retired)) << retired;
  }
  const std::vector<std::pair<std::string, std::string>> values = {
      {"theme", R"("light")"},
      {"uiFont", R"("system")"},
      {"cardFont", R"("custom:Fira \"Code\" Mono")"},
      {"uiScale", "110"},
      {"motionPreference", R"("reduced")"},
      {"tutorialsEnabled", "false"},
      {"desiredRetention", "0.9"},
      {"dailyNewLimit", "0"},
      {"speechAutoSendSeconds", "0"},
      {"guidePdfTheme", R"("sage")"},
  };
  for (const auto& [key, value_json] : values) EXPECT_EQ(rows.at(key).value_json, value_json) << key;

  // Read back: the saved "system" font is the learner's choice now, not the seeded one.
  auto reread = get_settings(database);
  ASSERT_TRUE(reread) << reread.error().message;
  EXPECT_EQ(*reread, settings);

  // A second save updates the same rows in place with its own time.
  clock_.set(kSaveTime + 1'000);
  settings.theme = "console";
  ASSERT_TRUE(save_settings(database, settings));
  const auto again = stored_rows(database);
  EXPECT_EQ(again.size(), 22u);
  EXPECT_EQ(again.at("theme"), (StoredRow{R"("console")", kSaveTime + 1'000}));
  EXPECT_EQ(again.at("uiScale").updated_at, kSaveTime + 1'000);
}

TEST_F(LearnerSettings, RetentionIsStoredInShortestFormAndNonFiniteAsNull) {
  const auto database = settings_library();
  for (const auto& [retention, stored] : std::vector<std::pair<double, std::string>>{
           {0.85, "0.85"}, {1.0, "1.0"}, {std::numeric_limits<double>::infinity(), "null"}}) {
    AppSettingsDto settings = submitted();
    settings.desired_retention = retention;
    // The store writes what it is given; only the save checks the range.
    auto written = database::with_connection(
        database, [&](sqlite::Connection& connection) { return store_app_settings(connection, settings); });
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(stored_rows(database).at("desiredRetention").value_json, stored);
  }
}

TEST_F(LearnerSettings, StoredValuesAreReadAsStoredOrRefusedByType) {
  struct Case {
    std::string key;
    std::string value_json;
    std::optional<std::string> expected;  // the member's JSON in the answer; none: refused
  };
  const std::vector<Case> cases = {
      {"uiScale", "500", R"("uiScale":500)"},
      {"uiScale", " 120\n", R"("uiScale":120)"},
      {"dailyNewLimit", "-3", R"("dailyNewLimit":-3)"},
      {"theme", R"("neon")", R"("theme":"neon")"},
      {"desiredRetention", "1", R"("desiredRetention":1.0)"},
      {"uiFont", R"("custom:Lato")", R"("uiFont":"custom:Lato")"},
      {"theme", "5", std::nullopt},
      {"uiScale", "100.5", std::nullopt},
      {"uiScale", "120x", std::nullopt},
      {"uiScale", "9223372036854775808", std::nullopt},
      {"decorativeArtwork", "1", std::nullopt},
      {"desiredRetention", "null", std::nullopt},
      {"reduceMotion", R"("yes")", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto database = settings_library();
    run_sql(database, "INSERT OR REPLACE INTO app_settings (key, value_json, updated_at) VALUES ('" + c.key + "', '" +
                          c.value_json + "', 9)");
    auto settings = get_settings(database);
    if (c.expected) {
      ASSERT_TRUE(settings) << c.key << " " << c.value_json;
      EXPECT_NE(json::encode(*settings).find(*c.expected), std::string::npos) << json::encode(*settings);
    } else {
      ASSERT_FALSE(settings) << c.key << " " << c.value_json;
      EXPECT_EQ(settings.error(),
                CommandError("serialization_error", "The card content could not be read or saved."));
    }
  }
}

TEST_F(LearnerSettings, SingleIntegerReadsTakeTheDefaultWithoutARow) {
  const auto database = settings_library();
  run_sql(database, R"sql(INSERT OR REPLACE INTO app_settings VALUES ('newDayStartHour', '7', 1), ('theme', '"dark"', 1))sql");
  const auto read = [&](std::string_view key) {
    return database::with_connection(
        database, [&](sqlite::Connection& connection) { return read_app_setting(connection, key, 4); });
  };
  EXPECT_EQ(read("newDayStartHour"), 7);
  EXPECT_EQ(read("speechAutoSendSeconds"), 4);
  EXPECT_EQ(read("theme").error().code, "serialization_error");
}

TEST_F(LearnerSettings, FailedSavesLeaveStorageAsItWas) {
  struct Case {
    const char* name;
    std::string setup;  // SQL run before the save
    std::string_view code;
  };
  const std::vector<Case> cases = {
      // The tenth member is tutorialsEnabled.
      {"tenth upsert",
       "CREATE TRIGGER refuse_tenth BEFORE INSERT ON app_settings WHEN NEW.key = 'tutorialsEnabled' "
       "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END",
       "database_error"},
      {"retired-key delete",
       "CREATE TRIGGER refuse_delete BEFORE DELETE ON app_settings "
       "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END",
       "database_error"},
      {"validation", "", "invalid_ui_scale"},
      {"clock", "", "invalid_system_clock"},
  };
  for (const Case& c : cases) {
    const auto database = settings_library();
    run_sql(database, "INSERT INTO app_settings VALUES ('animationsEnabled', 'false', 3)");
    if (!c.setup.empty()) run_sql(database, c.setup);
    const auto before = stored_rows(database);
    AppSettingsDto settings = submitted();
    if (c.code == "invalid_ui_scale") settings.ui_scale = 79;
    if (c.code == "invalid_system_clock") clock_.fail_with("the clock is unreadable");

    auto saved = save_settings(database, settings);
    clock_.succeed();
    ASSERT_FALSE(saved) << c.name;
    EXPECT_EQ(saved.error().code, c.code) << c.name;
    if (c.code == "invalid_system_clock") {
      EXPECT_EQ(saved.error().message, "the clock is unreadable");
    }
    EXPECT_EQ(stored_rows(database), before) << c.name;
    // No transaction is left open: the next save goes through once nothing refuses it.
    run_sql(database, "DROP TRIGGER IF EXISTS refuse_tenth; DROP TRIGGER IF EXISTS refuse_delete");
    EXPECT_TRUE(save_settings(database, submitted())) << c.name;
  }
}

TEST_F(LearnerSettings, SaveInputDecoding) {
  // The last four members take their defaults when absent.
  const AppSettingsDto decoded = submitted();
  EXPECT_EQ(decoded.speech_auto_send_seconds, 2);
  const auto database = settings_library();
  ASSERT_TRUE(save_settings(database, decoded));
  EXPECT_EQ(stored_rows(database).at("speechAutoSendSeconds").value_json, "2");

  const std::string text(kSubmitted);
  const auto with = [&](std::string_view from, std::string_view to) {
    std::string changed = text;
    changed.replace(changed.find(from), from.size(), to);
    return changed;
  };
  const std::vector<std::pair<std::string, std::string_view>> refused = {
      {with(R"("uiScale":110)", R"("uiScale":100.5)"), "invalid type: floating point `100.5`, expected i64"},
      {with(R"("theme":"light")", R"("theme":"light","theme":"dark")"), "duplicate field `theme`"},
      {with(R"("theme":"light")", R"("theme":"light","reduceMotion":true)"), "unknown field `reduceMotion`"},
      {with(R"("newDayStartHour":4,)", ""), "missing field `newDayStartHour`"},
      {with(R"("practiceShuffle":true)", R"("practiceShuffle":"true")"), "expected a boolean"},
  };
  for (const auto& [input, reason] : refused) {
    auto refusal = json::decode_text<AppSettingsDto>(input);
    ASSERT_FALSE(refusal) << input;
    EXPECT_NE(refusal.error().message().find(reason), std::string::npos) << refusal.error().message();
  }
}

TEST_F(LearnerSettings, PoisonedDatabaseRefusesBothCommands) {
  const auto database = settings_library();
  testing::poison_database(database);
  EXPECT_EQ(get_settings(database).error().code, "database_lock_poisoned");
  EXPECT_EQ(save_settings(database, submitted()).error().code, "database_lock_poisoned");
}

}  // namespace
}  // namespace tamrel
