// The connection-lock operations of the media, home summary, note folder and image-set commands,
// each run with a stand-in closure: inputs passed through, results and errors answered unchanged,
// one completion event with the timings, the poisoned lock, and the wait behind another
// operation. Also the removal of a file that may be gone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "diagnostic_log_capture.h"
#include "documents/locked_image_set_view.h"
#include "home_summary/locked_home_summary.h"
#include "logging/diagnostic_filter.h"
#include "media/locked_media_operations.h"
#include "media/remove_file_if_present.h"
#include "notebooks/locked_note_folders.h"

namespace tamrel {
namespace {

using namespace std::chrono_literals;

database::Database empty_database() {
  auto connection = sqlite::open_in_memory_connection();
  if (!connection) throw std::runtime_error(connection.error().display_text());
  return database::Database(std::move(*connection));
}

const CommandError kClosureError{"note_folder_not_found", "That folder is no longer in Notes."};

// One operation run with a closure that answers `fail` ? kClosureError : the text of its inputs.
using LockedCall = std::function<Result<std::string>(const database::Database&, bool fail)>;

Result<std::string> answer(bool fail, std::string inputs) {
  if (fail) return std::unexpected(kClosureError);
  return inputs;
}

const std::pair<const char*, LockedCall> kOperations[] = {
    {"find media import asset",
     [](const database::Database& db, bool fail) {
       return locked_find_media_import_asset(db, "asset", "draft",
                                             [&](sqlite::Connection&, std::string_view asset, std::string_view draft) {
                                               return answer(fail, std::string(asset) + "/" + std::string(draft));
                                             });
     }},
    {"check asset draft state",
     [](const database::Database& db, bool fail) {
       return locked_check_asset_draft_state(
           db, "draft", [&](sqlite::Connection&, std::string_view draft) { return answer(fail, std::string(draft)); });
     }},
    {"read media asset row",
     [](const database::Database& db, bool fail) {
       return locked_read_media_asset_row(db, "asset", 42,
                                          [&](sqlite::Connection&, std::string_view asset, std::int64_t now) {
                                            return answer(fail, std::string(asset) + "@" + std::to_string(now));
                                          });
     }},
    {"home summary",
     [](const database::Database& db, bool fail) {
       return locked_get_home_summary(
           db, [](sqlite::Connection&) -> Result<int> { return 7; },
           [&](sqlite::Connection&, const int& day) { return answer(fail, "day " + std::to_string(day)); });
     }},
    {"insert note folder",
     [](const database::Database& db, bool fail) {
       return locked_insert_note_folder(db, "Biology", std::string_view("parent"), 42,
                                        [&](sqlite::Connection&, std::string_view name,
                                            std::optional<std::string_view> parent, std::int64_t now) {
                                          return answer(fail, std::string(name) + "<" + std::string(*parent) + "@" +
                                                                  std::to_string(now));
                                        });
     }},
    {"rename note folder",
     [](const database::Database& db, bool fail) {
       return locked_rename_note_folder(
           db, "folder", "Chemistry", 42,
           [&](sqlite::Connection&, std::string_view folder, std::string_view name, std::int64_t now) {
             return answer(fail, std::string(folder) + "=" + std::string(name) + "@" + std::to_string(now));
           });
     }},
    {"image-set view",
     [](const database::Database& db, bool fail) {
       return locked_load_image_set_view(
           db, "document", [&](sqlite::Connection&, std::string_view document) { return answer(fail, std::string(document)); });
     }},
};

class LockedOperations : public ::testing::Test {
 protected:
  LockedOperations() { EXPECT_TRUE(apply_diagnostic_filter("info,database.connection=debug")); }
  ~LockedOperations() override { EXPECT_TRUE(apply_diagnostic_filter("info")); }

  std::vector<json::Value> completions() const { return capture_.events("database_operation_completed"); }

  testing::DiagnosticLogCapture capture_;
};

std::uint64_t field(const json::Value& event, std::string_view name) {
  return event.find("fields")->find(name)->as_u64();
}

TEST_F(LockedOperations, AnswerTheClosureUnchangedAndLogOneCompletionEach) {
  const std::string expected[] = {"asset/draft", "draft", "asset@42", "day 7", "Biology<parent@42", "folder=Chemistry@42",
                                  "document"};
  const auto database = empty_database();
  std::size_t index = 0;
  for (const auto& [name, call] : kOperations) {
    for (const bool fail : {false, true}) {
      testing::DiagnosticLogCapture capture;
      const auto outcome = call(database, fail);
      if (fail) {
        ASSERT_FALSE(outcome) << name;
        EXPECT_EQ(outcome.error(), kClosureError) << name;
      } else {
        ASSERT_TRUE(outcome) << name;
        EXPECT_EQ(*outcome, expected[index]) << name;
      }
      const auto events = capture.events("database_operation_completed");
      ASSERT_EQ(events.size(), 1u) << name;
      EXPECT_EQ(*events[0].find("level"), json::Value("debug"));
      EXPECT_EQ(*events[0].find("target"), json::Value("tamrel.database.connection"));
      EXPECT_EQ(*events[0].find("message"), json::Value("A local database operation completed."));
      const json::Value& fields = *events[0].find("fields");
      std::vector<std::string> keys;
      for (const auto& entry : fields.as_object()) keys.push_back(entry.first);
      EXPECT_EQ(keys, (std::vector<std::string>{"connectionWaitMicros", "executionMicros", "failed"})) << name;
      EXPECT_EQ(*fields.find("failed"), json::Value(fail)) << name;
    }
    ++index;
  }
}

TEST_F(LockedOperations, FailedStudyDayEndsTheHomeSummaryBeforeItIsBuilt) {
  const auto database = empty_database();
  bool built = false;
  const auto outcome = locked_get_home_summary(
      database,
      [](sqlite::Connection&) -> Result<int> {
        return fail("invalid_new_day_start_hour", "The new day must start on a whole hour from 12 a.m. through 11 p.m.");
      },
      [&](sqlite::Connection&, const int&) -> Result<std::string> {
        built = true;
        return "summary";
      });
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().code, "invalid_new_day_start_hour");
  EXPECT_FALSE(built);
  const auto events = completions();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(*events[0].find("fields")->find("failed"), json::Value(true));
}

TEST_F(LockedOperations, ThrowingClosurePoisonsTheLockForEveryLaterOperation) {
  const auto database = empty_database();
  EXPECT_THROW(static_cast<void>(locked_load_image_set_view(
                   database, "document",
                   [](sqlite::Connection&, std::string_view) -> Result<int> { throw std::runtime_error("midway"); })),
               std::runtime_error);
  for (const auto& [name, call] : kOperations) {
    const auto refused = call(database, false);
    ASSERT_FALSE(refused) << name;
    EXPECT_EQ(refused.error(), CommandError("database_lock_poisoned",
                                            "The local database lock could not be acquired. Restart Tamrel."))
        << name;
  }
  bool ran = false;
  const auto refused = locked_check_asset_draft_state(database, "draft", [&](sqlite::Connection&, std::string_view) {
    ran = true;
    return Result<void>();
  });
  EXPECT_FALSE(refused);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(completions().empty());
}

TEST_F(LockedOperations, SecondOperationWaitsOutTheFirstOnesExecution) {
  const auto database = empty_database();
  std::atomic<bool> first_holds{false};
  std::atomic<bool> second_arrived{false};
  std::thread first([&] {
    const auto outcome = locked_read_media_asset_row(database, "first", 1, [&](sqlite::Connection&, std::string_view,
                                                                               std::int64_t) -> Result<int> {
      first_holds = true;
      while (!second_arrived) std::this_thread::sleep_for(1ms);
      std::this_thread::sleep_for(200ms);
      return 1;
    });
    EXPECT_TRUE(outcome);
  });
  while (!first_holds) std::this_thread::sleep_for(1ms);
  std::thread second([&] {
    second_arrived = true;
    const auto outcome = locked_read_media_asset_row(
        database, "second", 2, [](sqlite::Connection&, std::string_view, std::int64_t) -> Result<int> { return 2; });
    EXPECT_TRUE(outcome);
  });
  first.join();
  second.join();

  const auto events = completions();
  ASSERT_EQ(events.size(), 2u);
  const bool first_logged_first = field(events[0], "executionMicros") > field(events[1], "executionMicros");
  const json::Value& first_event = first_logged_first ? events[0] : events[1];
  const json::Value& second_event = first_logged_first ? events[1] : events[0];
  EXPECT_GE(field(first_event, "executionMicros"), 200'000u);
  // The second started while the first held the lock and waited for the rest of its execution.
  EXPECT_GE(field(second_event, "connectionWaitMicros"), 150'000u);
  EXPECT_LT(field(second_event, "executionMicros"), field(first_event, "executionMicros"));
}

TEST_F(LockedOperations, RemoveFileIfPresentSucceedsForAMissingFile) {
  testing::TemporaryDirectory directory;
  const auto present = directory / "image.png";
  std::ofstream(present) << "png";
  EXPECT_TRUE(remove_file_if_present(present));
  EXPECT_FALSE(std::filesystem::exists(present));
  EXPECT_TRUE(remove_file_if_present(present));
  EXPECT_TRUE(remove_file_if_present(directory / "missing" / "image.png"));

  // A non-empty directory in the file's place is a failure of its own.
  std::filesystem::create_directories(directory / "folder" / "inside");
  const auto refused = remove_file_if_present(directory / "folder");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "file_error");
}

}  // namespace
}  // namespace tamrel
