// The checkpoint files and the opening of a recovered editor draft, with the record's owner
// played by small fakes.
#include <gtest/gtest.h>

#include <fstream>

#include "database/sqlite/connection.h"
#include "library_session/ui_checkpoint_files.h"
#include "tests/support/temporary_directory.h"

namespace tamrel {
namespace {

struct FakeInput {
  std::string section;
};
struct FakeCheckpoint {
  std::int64_t schema_version = 0;
  std::int64_t updated_at = 0;
  std::string section;
};

class UiCheckpointFiles : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(device_state_); }

  void write(const std::filesystem::path& path, std::string_view text) { std::ofstream(path) << text; }

  std::vector<std::string> device_state_entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(device_state_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  UiCheckpointWriting<FakeInput, FakeCheckpoint> writing(bool valid = true) {
    return {
        .build = [](FakeInput input, std::int64_t now) { return FakeCheckpoint{2, now, std::move(input.section)}; },
        .validate = [valid](const FakeCheckpoint&) -> Result<void> {
          if (!valid) return fail("invalid_ui_checkpoint", "The restored analytics range is invalid.");
          return {};
        },
        .write = [this](const AppPaths& paths, const FakeCheckpoint& checkpoint) -> Result<void> {
          write(current_ui_checkpoint_path(paths), checkpoint.section);
          return {};
        },
    };
  }

  testing::TemporaryDirectory scratch_;
  AppPaths paths_ = app_paths_for(scratch_ / "io.vantor.kelbrand.tamrel.dev");
  std::filesystem::path device_state_ = paths_.app_data_dir / "device-state";
  platform::FakeWallClock clock_{1'700'000'000'000};
  platform::ScopedWallClock installed_clock_{clock_};
};

TEST_F(UiCheckpointFiles, ClearingRemovesBothFilesAndSucceedsWhenNeitherExists) {
  write(current_ui_checkpoint_path(paths_), "{}");
  write(older_ui_checkpoint_path(paths_), "{}");
  ASSERT_TRUE(clear_ui_checkpoint_files(paths_).has_value());
  EXPECT_TRUE(device_state_entries().empty());
  // With the folder itself gone there is nothing to sync, and syncing it would fail.
  std::filesystem::remove(device_state_);
  EXPECT_TRUE(clear_ui_checkpoint_files(paths_).has_value());
  EXPECT_TRUE(remove_file_durably("no-parent-and-missing").has_value());
}

TEST_F(UiCheckpointFiles, AFileThatCannotBeRemovedIsAFileErrorAndStopsTheClear) {
  std::filesystem::create_directories(current_ui_checkpoint_path(paths_) / "occupied");
  write(older_ui_checkpoint_path(paths_), "{}");
  const auto cleared = clear_ui_checkpoint_files(paths_);
  ASSERT_FALSE(cleared.has_value());
  EXPECT_EQ(cleared.error().code, "file_error");
  EXPECT_TRUE(std::filesystem::exists(older_ui_checkpoint_path(paths_)));
}

TEST_F(UiCheckpointFiles, SavingWritesTheCurrentFileAndRemovesTheOlderOne) {
  write(older_ui_checkpoint_path(paths_), "{}");
  const auto saved = save_ui_checkpoint_file(paths_, FakeInput{"notes"}, writing());
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->schema_version, 2);
  EXPECT_EQ(saved->updated_at, 1'700'000'000'000);
  EXPECT_EQ(device_state_entries(), std::vector<std::string>{"ui-checkpoint-v2.json"});
}

TEST_F(UiCheckpointFiles, AFailedCheckOrClockWritesNothing) {
  write(older_ui_checkpoint_path(paths_), "{}");
  EXPECT_EQ(save_ui_checkpoint_file(paths_, FakeInput{"notes"}, writing(false)).error().code, "invalid_ui_checkpoint");
  clock_.fail_with("The system clock is before the Unix epoch: the clock reads 1.000000000 seconds before 1970.");
  const auto refused = save_ui_checkpoint_file(paths_, FakeInput{"notes"}, writing());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), CommandError("invalid_system_clock",
                                          "The system clock is before the Unix epoch: the clock reads 1.000000000 "
                                          "seconds before 1970."));
  EXPECT_EQ(device_state_entries(), std::vector<std::string>{"ui-checkpoint-v1.json"});
}

TEST_F(UiCheckpointFiles, OpeningADraftStampsItsRowThenLoadsIt) {
  auto connection = sqlite::open_in_memory_connection();
  ASSERT_TRUE(connection.has_value());
  ASSERT_TRUE(connection->exec_batch("CREATE TABLE editor_drafts (id TEXT PRIMARY KEY, last_opened_at INTEGER);"
                                     "INSERT INTO editor_drafts VALUES ('0123456789abcdef0123456789abcdef', NULL);")
                  .has_value());
  const auto load = [](sqlite::Connection& held, std::string_view id) -> Result<std::int64_t> {
    auto statement = held.prepare("SELECT last_opened_at FROM editor_drafts WHERE id = ?1");
    if (!statement || !statement->bind_all(id)) return fail("test", "prepare");
    auto row = statement->step();
    if (!row || !*row) return fail("editor_draft_not_found", "This recovered editor draft no longer exists.");
    return statement->read_int64(0).value();
  };
  EXPECT_EQ(touch_and_load_editor_draft(*connection, "0123456789abcdef0123456789abcdef", load).value(),
            1'700'000'000'000);
  clock_.set(1'700'000'000'500);
  EXPECT_EQ(touch_and_load_editor_draft(*connection, "ffffffffffffffffffffffffffffffff", load).error().code,
            "editor_draft_not_found");
  EXPECT_EQ(load(*connection, "0123456789abcdef0123456789abcdef").value(), 1'700'000'000'000);
  clock_.fail_with("no clock");
  EXPECT_EQ(touch_and_load_editor_draft(*connection, "0123456789abcdef0123456789abcdef", load).error(),
            CommandError("invalid_system_clock", "no clock"));
}

}  // namespace
}  // namespace tamrel
