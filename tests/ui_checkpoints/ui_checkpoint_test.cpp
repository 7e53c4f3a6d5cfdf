// The device restoration checkpoint: the record rules, the version-1 conversion, the load with
// its quarantine and fall-back, the durable writer's limit and the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "library_session/ui_checkpoint_files.h"
#include "platform/wall_clock.h"
#include "tests/support/temporary_directory.h"
#include "ui_checkpoints/ui_checkpoint_rules.h"
#include "ui_checkpoints/ui_checkpoint_store.h"

namespace tamrel {
namespace {

using testing::TemporaryDirectory;

constexpr std::string_view kId = "0123456789abcdef0123456789abcdef";
constexpr std::string_view kUpperId = "0123456789ABCDEF0123456789ABCDEF";
constexpr std::int64_t kSaveTime = 1'700'000'000'000;

std::vector<std::string> identifiers(std::size_t count) { return std::vector<std::string>(count, std::string(kId)); }

UiCheckpointDto decks_checkpoint() {
  UiCheckpointDto checkpoint;
  checkpoint.updated_at = 5;
  checkpoint.section = CheckpointSection::decks;
  return checkpoint;
}

PracticeCheckpoint practice_at(std::int64_t position) {
  return {.session_id = std::string(kId),
          .position = position,
          .revealed = true,
          .return_target = {.section = CheckpointSection::decks, .flashcards_workspace = "decks", .deck_id = {}}};
}

std::string outcome_text(const Result<void>& outcome) {
  return outcome ? "ok" : outcome.error().code + ": " + outcome.error().message;
}

class UiCheckpoint : public ::testing::Test {
 protected:
  UiCheckpoint() { std::filesystem::create_directories(device_state()); }

  std::filesystem::path device_state() const { return directory_.path() / "device-state"; }
  std::filesystem::path current() const { return current_ui_checkpoint_path(paths_); }
  std::filesystem::path older() const { return older_ui_checkpoint_path(paths_); }

  static void write(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string read(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(device_state())) {
      names.push_back(entry.path().filename());
    }
    std::ranges::sort(names);
    return names;
  }

  Result<std::optional<UiCheckpointDto>> load() { return load_ui_checkpoint(paths_); }

  TemporaryDirectory directory_;
  AppPaths paths_ = app_paths_for(directory_.path());
  platform::FakeWallClock clock_{kSaveTime};
  platform::ScopedWallClock installed_clock_{clock_};
};

TEST_F(UiCheckpoint, CurrentRecordRules) {
  const std::string not_flashcards = "invalid_ui_checkpoint: Only Flashcards destinations may contain workspace or deck state.";
  const struct {
    const char* name;
    std::function<void(UiCheckpointDto&)> change;
    std::string expected;
  } cases[] = {
      {"plain decks", [](UiCheckpointDto&) {}, "ok"},
      {"schema version 3", [](UiCheckpointDto& c) { c.schema_version = 3; },
       "unsupported_ui_checkpoint: The device restoration checkpoint uses an unsupported format."},
      {"each flashcards workspace",
       [](UiCheckpointDto& c) {
         for (const char* workspace : {"decks", "search", "transfer", "templates"}) {
           c.flashcards_workspace = workspace;
           EXPECT_TRUE(validate_ui_checkpoint(c)) << workspace;
         }
       },
       "ok"},
      {"workspace create", [](UiCheckpointDto& c) { c.flashcards_workspace = "create"; },
       "invalid_ui_checkpoint: The restored Flashcards workspace is invalid."},
      {"upper-case deck", [](UiCheckpointDto& c) { c.deck_id = std::string(kUpperId); }, "ok"},
      {"31-digit deck", [](UiCheckpointDto& c) { c.deck_id = std::string(kId.substr(1)); },
       "invalid_identifier: The deck identifier is invalid."},
      {"33-digit deck", [](UiCheckpointDto& c) { c.deck_id = std::string(kId) + "0"; },
       "invalid_identifier: The deck identifier is invalid."},
      {"g in the deck", [](UiCheckpointDto& c) { c.deck_id = "g" + std::string(kId.substr(1)); },
       "invalid_identifier: The deck identifier is invalid."},
      {"home with a deck",
       [](UiCheckpointDto& c) {
         c.section = CheckpointSection::home;
         c.deck_id = std::string(kId);
       },
       not_flashcards},
      {"review with a workspace",
       [](UiCheckpointDto& c) {
         c.section = CheckpointSection::review;
         c.flashcards_workspace = "search";
       },
       not_flashcards},
      {"draft on any destination",
       [](UiCheckpointDto& c) {
         c.section = CheckpointSection::notes;
         c.editor_draft_id = std::string(kId);
       },
       "ok"},
      {"bad draft", [](UiCheckpointDto& c) { c.editor_draft_id = "draft"; },
       "invalid_identifier: The editor draft identifier is invalid."},
      {"position 0", [](UiCheckpointDto& c) { c.practice = practice_at(0); }, "ok"},
      {"position 1,000,000", [](UiCheckpointDto& c) { c.practice = practice_at(1'000'000); }, "ok"},
      {"position 1,000,001", [](UiCheckpointDto& c) { c.practice = practice_at(1'000'001); },
       "invalid_ui_checkpoint: The restored practice position is invalid."},
      {"position -1", [](UiCheckpointDto& c) { c.practice = practice_at(-1); },
       "invalid_ui_checkpoint: The restored practice position is invalid."},
      {"bad session before a bad position",
       [](UiCheckpointDto& c) {
         c.practice = practice_at(-1);
         c.practice->session_id = "x";
       },
       "invalid_identifier: The practice session identifier is invalid."},
      {"return target on settings with a workspace",
       [](UiCheckpointDto& c) {
         c.practice = practice_at(3);
         c.practice->return_target.section = CheckpointSection::settings;
       },
       not_flashcards},
      {"analytics with empty lists", [](UiCheckpointDto& c) { c.analytics = AnalyticsCheckpoint{"all", {}, {}}; }, "ok"},
      {"analytics with an empty range", [](UiCheckpointDto& c) { c.analytics = AnalyticsCheckpoint{"", {}, {}}; },
       "invalid_ui_checkpoint: The restored analytics range is invalid."},
      {"2000 decks and 2000 tags",
       [](UiCheckpointDto& c) { c.analytics = AnalyticsCheckpoint{"90d", identifiers(2000), identifiers(2000)}; }, "ok"},
      {"2001 decks", [](UiCheckpointDto& c) { c.analytics = AnalyticsCheckpoint{"7d", identifiers(2001), {}}; },
       "invalid_ui_checkpoint: The device restoration checkpoint contains too many identifiers."},
      {"2001 tags", [](UiCheckpointDto& c) { c.analytics = AnalyticsCheckpoint{"30d", {}, identifiers(2001)}; },
       "invalid_ui_checkpoint: The device restoration checkpoint contains too many identifiers."},
      {"bad tag", [](UiCheckpointDto& c) { c.analytics = AnalyticsCheckpoint{"30d", identifiers(2), {"t"}}; },
       "invalid_identifier: The analytics tag identifier is invalid."},
  };
  for (const auto& c : cases) {
    UiCheckpointDto checkpoint = decks_checkpoint();
    c.change(checkpoint);
    EXPECT_EQ(outcome_text(validate_ui_checkpoint(checkpoint)), c.expected) << c.name;
  }
}

TEST_F(UiCheckpoint, LegacyRecordRules) {
  const struct {
    const char* name;
    std::function<void(LegacyUiCheckpoint&)> change;
    std::string expected;
  } cases[] = {
      {"create workspace with a deck on documents",
       [](LegacyUiCheckpoint& c) {
         c.section = LegacyCheckpointSection::documents;
         c.flashcards_workspace = "create";
         c.deck_id = std::string(kId);
       },
       "ok"},
      {"schema version 2", [](LegacyUiCheckpoint& c) { c.schema_version = 2; },
       "unsupported_ui_checkpoint: The device restoration checkpoint uses an unsupported format."},
      {"unknown workspace", [](LegacyUiCheckpoint& c) { c.flashcards_workspace = "browse"; },
       "invalid_ui_checkpoint: The restored Flashcards workspace is invalid."},
      {"bad deck", [](LegacyUiCheckpoint& c) { c.deck_id = "d"; }, "invalid_identifier: The deck identifier is invalid."},
      {"position above the limit",
       [](LegacyUiCheckpoint& c) { c.practice = LegacyPracticeCheckpoint{std::string(kId), 1'000'001, false}; },
       "invalid_ui_checkpoint: The restored practice position is invalid."},
      {"bad analytics deck", [](LegacyUiCheckpoint& c) { c.analytics = AnalyticsCheckpoint{"all", {"x"}, {}}; },
       "invalid_identifier: The analytics deck identifier is invalid."},
  };
  for (const auto& c : cases) {
    LegacyUiCheckpoint checkpoint;
    c.change(checkpoint);
    EXPECT_EQ(outcome_text(validate_legacy_ui_checkpoint(checkpoint)), c.expected) << c.name;
  }
}

TEST_F(UiCheckpoint, LegacyConversionFollowsTheSectionTable) {
  const std::string id(kId);
  const std::string deck_json = fmt::format(R"("deckId":"{}")", id);
  const std::string draft_json = fmt::format(R"("editorDraftId":"{}")", id);
  const struct {
    LegacyCheckpointSection section;
    std::optional<std::string> workspace;
    std::string expected;  // the converted record after `updatedAt`
  } cases[] = {
      {LegacyCheckpointSection::decks, std::nullopt,
       R"("section":"decks","flashcardsWorkspace":"decks",)" + deck_json + "," + draft_json},
      {LegacyCheckpointSection::decks, "transfer",
       R"("section":"decks","flashcardsWorkspace":"transfer",)" + deck_json + "," + draft_json},
      {LegacyCheckpointSection::decks, "create",
       R"("section":"decks","flashcardsWorkspace":"decks","deckId":null,"editorDraftId":null)"},
      {LegacyCheckpointSection::documents, "search",
       R"("section":"documents","flashcardsWorkspace":null,"deckId":null,)" + draft_json},
      {LegacyCheckpointSection::cards, std::nullopt,
       R"("section":"decks","flashcardsWorkspace":"search","deckId":null,)" + draft_json},
      {LegacyCheckpointSection::templates, std::nullopt,
       R"("section":"decks","flashcardsWorkspace":"templates","deckId":null,)" + draft_json},
      {LegacyCheckpointSection::practice, std::nullopt,
       R"("section":"decks","flashcardsWorkspace":"decks","deckId":null,"editorDraftId":null)"},
      {LegacyCheckpointSection::analytics, std::nullopt,
       R"("section":"analytics","flashcardsWorkspace":null,"deckId":null,)" + draft_json},
      {LegacyCheckpointSection::settings, "create",
       R"("section":"settings","flashcardsWorkspace":null,"deckId":null,"editorDraftId":null)"},
  };
  for (const auto& c : cases) {
    LegacyUiCheckpoint legacy{.schema_version = 1,
                              .updated_at = 77,
                              .section = c.section,
                              .flashcards_workspace = c.workspace,
                              .deck_id = id,
                              .editor_draft_id = id,
                              .practice = std::nullopt,
                              .analytics = std::nullopt};
    const UiCheckpointDto converted = convert_legacy_ui_checkpoint(legacy);
    EXPECT_EQ(json::encode(converted),
              R"({"schemaVersion":2,"updatedAt":77,)" + c.expected + R"(,"practice":null,"analytics":null})")
        << json::encode(legacy);
    EXPECT_TRUE(validate_ui_checkpoint(converted)) << json::encode(converted);
  }

  LegacyUiCheckpoint practising;
  practising.section = LegacyCheckpointSection::analytics;
  practising.practice = LegacyPracticeCheckpoint{id, 12, true};
  practising.analytics = AnalyticsCheckpoint{"30d", {id}, {}};
  const UiCheckpointDto converted = convert_legacy_ui_checkpoint(practising);
  EXPECT_EQ(converted.practice, practice_at(12));
  EXPECT_EQ(converted.analytics, practising.analytics);
}

// A valid version-2 file padded with trailing white space to `size` bytes.
std::string padded_current_file(std::size_t size) {
  std::string text = json::encode(decks_checkpoint());
  text.resize(size, ' ');
  return text;
}

TEST_F(UiCheckpoint, UnusableCurrentFilesAreQuarantinedWithTheOlderFile) {
  const std::string valid = json::encode(decks_checkpoint());
  const auto position = [](std::int64_t value) {
    return R"({"schemaVersion":2,"updatedAt":5,"section":"decks","practice":{"sessionId":")" + std::string(kId) +
           R"(","position":)" + std::to_string(value) + R"(,"revealed":false,"returnTarget":{"section":"decks"}}})";
  };
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"extra member", R"({"schemaVersion":2,"updatedAt":5,"section":"home","extra":1})"},
      {"no updatedAt", R"({"schemaVersion":2,"section":"home"})"},
      {"schema version 3", R"({"schemaVersion":3,"updatedAt":5,"section":"home"})"},
      {"repeated member", R"({"schemaVersion":2,"updatedAt":5,"updatedAt":6,"section":"home"})"},
      {"text after the object", valid + " x"},
      {"fractional time", R"({"schemaVersion":2,"updatedAt":5.0,"section":"home"})"},
      {"unknown section", R"({"schemaVersion":2,"updatedAt":5,"section":"flashcards"})"},
      {"notes with a deck", fmt::format(R"({{"schemaVersion":2,"updatedAt":5,"section":"notes","deckId":"{}"}})", kId)},
      {"position 1,000,001", position(1'000'001)},
      {"position -1", position(-1)},
      {"65,537 bytes of a valid record and white space", padded_current_file(65'537)},
  };
  for (const auto& c : cases) {
    write(current(), c.text);
    write(older(), "left by the previous version");
    const auto loaded = load();
    ASSERT_TRUE(loaded) << c.name << ": " << loaded.error().message;
    EXPECT_FALSE(loaded->has_value()) << c.name;
    EXPECT_EQ(entries(), std::vector<std::string>{"invalid-ui-checkpoint-v2.json.quarantine"}) << c.name;
    // A later bad file replaces the earlier quarantined one.
    EXPECT_EQ(read(device_state() / "invalid-ui-checkpoint-v2.json.quarantine"), c.text) << c.name;
  }
}

TEST_F(UiCheckpoint, UsableCurrentFilesAreAnsweredAndTheOlderFileIsLeftAlone) {
  const std::string position = R"({"schemaVersion":2,"updatedAt":5,"section":"decks","practice":{"sessionId":")" +
                               std::string(kId) + R"(","position":1000000,"revealed":false,"returnTarget":{"section":"decks"}}})";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"exactly 65,536 bytes", padded_current_file(65'536)},
      {"position 1,000,000", position},
      {"members in another order, section as a one-key object",
       R"( {"section":{"decks":null},"updatedAt":5,"deckId":null,"schemaVersion":2} )"},
  };
  for (const auto& c : cases) {
    write(current(), c.text);
    write(older(), "not JSON: never read while the current file is usable");
    const auto loaded = load();
    ASSERT_TRUE(loaded && loaded->has_value()) << c.name;
    EXPECT_EQ((*loaded)->section, CheckpointSection::decks) << c.name;
    EXPECT_EQ(entries(), (std::vector<std::string>{"ui-checkpoint-v1.json", "ui-checkpoint-v2.json"})) << c.name;
    EXPECT_EQ(read(current()), c.text) << c.name;
  }
}

TEST_F(UiCheckpoint, OlderFileIsConvertedOnceOrQuarantined) {
  write(older(), fmt::format(R"({{"schemaVersion":1,"updatedAt":5,"section":"cards","deckId":"{}"}})", kId));
  const auto converted = load();
  ASSERT_TRUE(converted && converted->has_value());
  const std::string expected =
      R"({"schemaVersion":2,"updatedAt":5,"section":"decks","flashcardsWorkspace":"search","deckId":null,)"
      R"("editorDraftId":null,"practice":null,"analytics":null})";
  EXPECT_EQ(json::encode(**converted), expected);
  EXPECT_EQ(entries(), std::vector<std::string>{"ui-checkpoint-v2.json"});
  EXPECT_EQ(read(current()), expected);
  const auto again = load();
  ASSERT_TRUE(again && again->has_value());
  EXPECT_EQ(**again, **converted);

  std::filesystem::remove(current());
  for (const std::string& text : {std::string(), std::string(R"({"schemaVersion":1,"updatedAt":5,"section":"home"})"),
                                 std::string(R"({"schemaVersion":1,"updatedAt":5,"section":"decks","flashcardsWorkspace":"browse"})")}) {
    write(older(), text);
    const auto loaded = load();
    ASSERT_TRUE(loaded) << text;
    EXPECT_FALSE(loaded->has_value()) << text;
    EXPECT_EQ(entries(), std::vector<std::string>{"invalid-ui-checkpoint-v1.json.quarantine"}) << text;
  }
}

TEST_F(UiCheckpoint, OlderFileWhoseConversionCannotBeWrittenStaysInPlace) {
  // Written without its optional members, the version-1 file fits; the version-2 record writes
  // every member and goes past the limit.
  const auto text_with = [](std::size_t count) {
    return R"({"schemaVersion":1,"updatedAt":5,"section":"analytics","analytics":)" +
           json::encode(AnalyticsCheckpoint{"all", identifiers(count), {}}) + "}";
  };
  // Each identifier adds 35 bytes (quotes and comma) after the first, which adds 34.
  const std::size_t count = (kMaximumUiCheckpointBytes - text_with(0).size() + 1) / 35;
  const std::string text = text_with(count);
  ASSERT_LE(text.size(), kMaximumUiCheckpointBytes);
  ASSERT_GT(json::encode(convert_legacy_ui_checkpoint(*json::decode_text<LegacyUiCheckpoint>(text))).size(),
            kMaximumUiCheckpointBytes);
  write(older(), text);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto loaded = load();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().code, "ui_checkpoint_too_large");
    EXPECT_EQ(entries(), std::vector<std::string>{"ui-checkpoint-v1.json"});
  }
}

TEST_F(UiCheckpoint, NoFilesAnswerNothingAndCreateNothing) {
  std::filesystem::remove(device_state());
  const auto loaded = load();
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->has_value());
  EXPECT_FALSE(std::filesystem::exists(device_state()));
}

TEST_F(UiCheckpoint, FileSystemFailuresAreTheAnswer) {
  // "device-state" that is a file: nothing in it can be read.
  std::filesystem::remove(device_state());
  write(device_state(), "");
  const auto loaded = load();
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().code, "file_error");
  const auto saved = store_ui_checkpoint(paths_, SaveUiCheckpointInput{});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().code, "file_error");
}

TEST_F(UiCheckpoint, WriterAcceptsExactlyTheLimitAndCreatesItsFolder) {
  std::filesystem::remove(device_state());
  UiCheckpointDto checkpoint = decks_checkpoint();
  checkpoint.flashcards_workspace = "";
  const std::size_t bare = json::encode(checkpoint).size();
  checkpoint.flashcards_workspace = std::string(kMaximumUiCheckpointBytes - bare, 'w');
  ASSERT_TRUE(write_ui_checkpoint(paths_, checkpoint));
  EXPECT_EQ(read(current()).size(), kMaximumUiCheckpointBytes);

  const std::string before = read(current());
  checkpoint.flashcards_workspace->push_back('w');
  const auto refused = write_ui_checkpoint(paths_, checkpoint);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), CommandError("ui_checkpoint_too_large",
                                          "The device restoration checkpoint is larger than the supported limit."));
  EXPECT_EQ(read(current()), before);

  // 2000 analytics decks pass the rules, but not the writer.
  SaveUiCheckpointInput input;
  input.section = CheckpointSection::analytics;
  input.analytics = AnalyticsCheckpoint{"all", identifiers(2000), {}};
  EXPECT_EQ(store_ui_checkpoint(paths_, input).error().code, "ui_checkpoint_too_large");
  EXPECT_EQ(read(current()), before);
}

TEST_F(UiCheckpoint, SaveStampsTheRecordAndRemovesTheOlderFile) {
  write(older(), "left by the previous version");
  const auto saved = store_ui_checkpoint(paths_, SaveUiCheckpointInput{.section = CheckpointSection::home});
  ASSERT_TRUE(saved) << saved.error().message;
  const std::string expected = fmt::format(
      R"({{"schemaVersion":2,"updatedAt":{},"section":"home","flashcardsWorkspace":null,"deckId":null,)"
      R"("editorDraftId":null,"practice":null,"analytics":null}})",
      kSaveTime);
  EXPECT_EQ(json::encode(*saved), expected);
  EXPECT_EQ(entries(), std::vector<std::string>{"ui-checkpoint-v2.json"});
  EXPECT_EQ(json::encode(**load()), expected);

  clock_.set(kSaveTime + 9);
  ASSERT_TRUE(store_ui_checkpoint(paths_, SaveUiCheckpointInput{.section = CheckpointSection::tutor}));
  EXPECT_EQ((*load())->updated_at, kSaveTime + 9);
  EXPECT_EQ((*load())->section, CheckpointSection::tutor);
}

TEST_F(UiCheckpoint, RefusedSavesTouchNoFile) {
  ASSERT_TRUE(store_ui_checkpoint(paths_, SaveUiCheckpointInput{.section = CheckpointSection::home}));
  write(older(), "left by the previous version");
  const std::string before = read(current());

  SaveUiCheckpointInput review_with_workspace{.section = CheckpointSection::review, .flashcards_workspace = "search"};
  const auto refused = store_ui_checkpoint(paths_, review_with_workspace);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), CommandError("invalid_ui_checkpoint",
                                          "Only Flashcards destinations may contain workspace or deck state."));

  clock_.fail_with("The system clock is before the Unix epoch: 5ms");
  const auto no_clock = store_ui_checkpoint(paths_, SaveUiCheckpointInput{.section = CheckpointSection::home});
  clock_.succeed();
  ASSERT_FALSE(no_clock);
  EXPECT_EQ(no_clock.error(), CommandError("invalid_system_clock", "The system clock is before the Unix epoch: 5ms"));

  EXPECT_EQ(read(current()), before);
  EXPECT_EQ(entries(), (std::vector<std::string>{"ui-checkpoint-v1.json", "ui-checkpoint-v2.json"}));
}

TEST_F(UiCheckpoint, SaveInputDecodesOnlyTheDestinationMembers) {
  const auto decoded = json::decode_text<SaveUiCheckpointInput>(
      R"({"practice":{"sessionId":"s","position":3,"revealed":true,"returnTarget":{"section":"study-guides"}},)"
      R"("section":"decks","deckId":null})",
      json::command_input_rules);
  ASSERT_TRUE(decoded) << decoded.error().message();
  EXPECT_EQ(decoded->section, CheckpointSection::decks);
  EXPECT_EQ(decoded->practice->return_target.section, CheckpointSection::study_guides);

  const struct {
    std::string text;
    std::string message;
  } refused[] = {
      {R"({"section":"decks","updatedAt":1})",
       "unknown field `updatedAt`, expected one of `section`, `flashcardsWorkspace`, `deckId`, `editorDraftId`, "
       "`practice`, `analytics`"},
      {R"({"section":"home","schemaVersion":2})",
       "unknown field `schemaVersion`, expected one of `section`, `flashcardsWorkspace`, `deckId`, "
       "`editorDraftId`, `practice`, `analytics`"},
      {R"({"deckId":null})", "missing field `section`"},
      {R"({"section":"home","practice":{"sessionId":"s","position":3,"revealed":true}})",
       "missing field `returnTarget`"},
  };
  for (const auto& c : refused) {
    const auto failed = json::decode_text<SaveUiCheckpointInput>(c.text, json::command_input_rules);
    ASSERT_FALSE(failed) << c.text;
    EXPECT_EQ(failed.error().reason, c.message) << c.text;
  }
}

}  // namespace
}  // namespace tamrel
