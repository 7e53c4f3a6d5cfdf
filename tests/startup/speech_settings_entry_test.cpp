// The speech settings save entry: the clock's time goes to the store inside one write
// transaction; a failing clock writes nothing; the store's answer passes unchanged.
#include "startup/speech_settings_entry.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

struct SpeechInput {
  std::string voice;
};

class SpeechSettingsEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    auto connection = sqlite::open_in_memory_connection();
    ASSERT_TRUE(connection.has_value());
    ASSERT_TRUE(connection->exec_batch("CREATE TABLE speech_settings (voice TEXT, updated_at INTEGER)").has_value());
    database_.emplace(std::move(*connection));
  }

  // Stores the row, then fails when the voice asks it to.
  SpeechSettingsStore<SpeechInput, std::int64_t> store_ = [this](sqlite::Connection& connection,
                                                                 const SpeechInput& input,
                                                                 std::int64_t now) -> Result<std::int64_t> {
    ++store_calls_;
    EXPECT_TRUE(connection.in_transaction());
    auto statement = connection.prepare("INSERT INTO speech_settings VALUES (?1, ?2)");
    if (!statement || !statement->bind_all(input.voice, now) || !statement->execute()) return fail("test", "insert");
    if (input.voice == "unknown") return fail("speech_voice_not_found", "That voice is not installed.");
    return now;
  };

  std::int64_t row_count() {
    return database::with_connection(*database_, [](sqlite::Connection& connection) -> Result<std::int64_t> {
             return sqlite::query_single_value(connection, "SELECT count(*) FROM speech_settings",
                                               &sqlite::Statement::read_int64)
                 .value();
           })
        .value();
  }

  std::optional<database::Database> database_;
  int store_calls_ = 0;
  platform::FakeWallClock clock_{1'700'000'000'000};
  platform::ScopedWallClock installed_{clock_};
};

TEST_F(SpeechSettingsEntry, SavesInTheSameMillisecondCarryTheSameTime) {
  EXPECT_EQ(persist_speech_settings(*database_, SpeechInput{"a"}, store_).value(), 1'700'000'000'000);
  EXPECT_EQ(persist_speech_settings(*database_, SpeechInput{"b"}, store_).value(), 1'700'000'000'000);
  EXPECT_EQ(row_count(), 2);
}

TEST_F(SpeechSettingsEntry, AFailingClockAnswersInvalidSystemClockAndWritesNothing) {
  clock_.fail_with("The system clock is before the Unix epoch: the clock reads 3.000000000 seconds before 1970.");
  EXPECT_EQ(persist_speech_settings(*database_, SpeechInput{"a"}, store_).error(),
            CommandError("invalid_system_clock",
                         "The system clock is before the Unix epoch: the clock reads 3.000000000 seconds before 1970."));
  EXPECT_EQ(store_calls_, 0);
  EXPECT_EQ(row_count(), 0);
}

TEST_F(SpeechSettingsEntry, TheStoresRefusalPassesUnchangedAndRollsBack) {
  EXPECT_EQ(persist_speech_settings(*database_, SpeechInput{"unknown"}, store_).error(),
            CommandError("speech_voice_not_found", "That voice is not installed."));
  EXPECT_EQ(row_count(), 0);
}

}  // namespace
}  // namespace tamrel
