// The log file: rotation at 2 MiB in its five steps, the closed state after a failed step,
// flush confirmations and their limits, and start-up's failures and second call.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "base/json/json.h"
#include "diagnostic_log_capture.h"
#include "logging/diagnostic_log.h"
#include "logging/diagnostic_log_writer.h"
#include "writer_gate.h"

namespace tamrel {
namespace {

using namespace std::chrono_literals;
using testing::TemporaryDirectory;

std::string read_whole_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_whole_file(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// A writer over `folder`/tamrel.jsonl as start-up builds it: the size is the existing file's.
DiagnosticLogWriter open_writer(const std::filesystem::path& folder) {
  const auto current = folder / "tamrel.jsonl";
  std::error_code error;
  std::uint64_t size = std::filesystem::file_size(current, error);
  if (error) size = 0;
  auto file = BufferedAppendFile::open(current);
  EXPECT_TRUE(file.has_value());
  return DiagnosticLogWriter(current, folder / "tamrel.previous.jsonl", std::move(*file), size);
}

int threads_named(std::string_view os_name) {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string comm = read_whole_file(task.path() / "comm");
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    if (comm == os_name) ++count;
  }
  return count;
}

TEST(DiagnosticWriter, RotatesWhenALineWouldCarryTheFilePastTheLimit) {
  for (const bool older_previous_exists : {true, false}) {
    TemporaryDirectory directory;
    const auto current = directory.path() / "tamrel.jsonl";
    const auto previous = directory.path() / "tamrel.previous.jsonl";
    const std::string old_bytes(2'097'000, 'o');
    write_whole_file(current, old_bytes);
    if (older_previous_exists) write_whole_file(previous, "older generation\n");
    {
      DiagnosticLogWriter writer = open_writer(directory.path());
      const std::string line(199, 'n');  // 200 bytes with its line feed
      ASSERT_TRUE(writer.write_line(line).has_value());
      EXPECT_EQ(writer.size(), 200u);
    }
    EXPECT_EQ(read_whole_file(previous), old_bytes);
    EXPECT_EQ(read_whole_file(current), std::string(199, 'n') + "\n");
  }
}

TEST(DiagnosticWriter, FillsUpToTheLimitExactlyAndNeverRotatesAnEmptyFile) {
  TemporaryDirectory directory;
  const auto current = directory.path() / "tamrel.jsonl";
  const auto previous = directory.path() / "tamrel.previous.jsonl";
  write_whole_file(current, std::string(2'097'000, 'o'));
  {
    DiagnosticLogWriter writer = open_writer(directory.path());
    ASSERT_TRUE(writer.write_line(std::string(151, 'a')).has_value());  // exactly 2,097,152
    EXPECT_FALSE(std::filesystem::exists(previous));
    ASSERT_TRUE(writer.write_line("b").has_value());  // one byte over: rotates
    EXPECT_EQ(writer.size(), 2u);
  }
  EXPECT_EQ(std::filesystem::file_size(previous), 2'097'152u);

  TemporaryDirectory empty;
  const std::string huge(3'000'000, 'h');
  {
    DiagnosticLogWriter writer = open_writer(empty.path());
    ASSERT_TRUE(writer.write_line(huge).has_value());
    EXPECT_FALSE(std::filesystem::exists(empty.path() / "tamrel.previous.jsonl"));
    ASSERT_TRUE(writer.write_line("next").has_value());  // the file is no longer empty
  }
  EXPECT_EQ(read_whole_file(empty.path() / "tamrel.previous.jsonl"), huge + "\n");
  EXPECT_EQ(read_whole_file(empty.path() / "tamrel.jsonl"), "next\n");
}

TEST(DiagnosticWriter, FailedRotationStepClosesTheWriterUntilTheNextCrossingLine) {
  TemporaryDirectory directory;
  const auto current = directory.path() / "tamrel.jsonl";
  const auto previous = directory.path() / "tamrel.previous.jsonl";
  const std::string old_bytes(2'097'000, 'o');
  write_whole_file(current, old_bytes);
  // A non-empty folder in the previous file's place: deleting it fails quietly, renaming fails.
  std::filesystem::create_directories(previous / "blocker");

  DiagnosticLogWriter writer = open_writer(directory.path());
  const auto crossing = writer.write_line(std::string(199, 'c'));
  ASSERT_FALSE(crossing.has_value());
  EXPECT_EQ(crossing.error(), std::error_code(EISDIR, std::system_category()).message());
  const auto fitting = writer.write_line(std::string(99, 'f'));
  ASSERT_FALSE(fitting.has_value());
  EXPECT_EQ(fitting.error(), "The diagnostic writer is closed.");
  EXPECT_EQ(writer.size(), 2'097'000u);

  std::filesystem::remove_all(previous);
  ASSERT_TRUE(writer.write_line(std::string(199, 'r')).has_value());
  writer.flush();
  EXPECT_EQ(read_whole_file(previous), old_bytes);
  EXPECT_EQ(read_whole_file(current), std::string(199, 'r') + "\n");
}

TEST(DiagnosticWriter, StartingSizeComesFromTheExistingFileWithoutRotatingAtStart) {
  TemporaryDirectory directory;
  const auto folder = directory.path() / "diagnostics";
  std::filesystem::create_directories(folder);
  write_whole_file(folder / "tamrel.jsonl", std::string(2'097'000, 'o') + "\n");
  DiagnosticLog log;
  log.init(directory.path());
  EXPECT_FALSE(std::filesystem::exists(folder / "tamrel.previous.jsonl"));
  log.emit(DiagnosticLevel::info, "app", "first_line", "m", nullptr);
  ASSERT_TRUE(log.flush(5s));
  EXPECT_EQ(std::filesystem::file_size(folder / "tamrel.previous.jsonl"), 2'097'001u);
  const auto lines = testing::read_json_lines(folder / "tamrel.jsonl");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(*lines[0].find("event"), json::Value("first_line"));
}

TEST(DiagnosticWriter, FlushConfirmsOnlyAfterEveryEarlierLine) {
  TemporaryDirectory directory;
  DiagnosticLog log;
  EXPECT_TRUE(log.flush(0s));  // no writer yet
  log.init(directory.path());
  for (int i = 0; i < 500; ++i) log.emit(DiagnosticLevel::info, "app", "line", std::to_string(i), nullptr);
  ASSERT_TRUE(log.flush(5s));
  const auto lines = testing::read_json_lines(*log.configuration().log_path);
  ASSERT_EQ(lines.size(), 500u);
  EXPECT_EQ(*lines.back().find("message"), json::Value("499"));
}

TEST(DiagnosticWriter, FlushGivesUpAtItsLimitWhileTheWriterIsHeld) {
  testing::WriterGate gate;
  TemporaryDirectory directory;
  DiagnosticLog log({.expiry_time = nullptr, .before_writer_message = gate.hook()});
  log.init(directory.path());
  log.emit(DiagnosticLevel::info, "app", "held", "m", nullptr);
  gate.wait_until_taken(1);

  // Room in the queue, no confirmation.
  auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(log.flush(1s));
  auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, 900ms);
  EXPECT_LT(waited, 10s);

  // A full queue: the request itself cannot be queued, and the wait for room is bounded too.
  for (std::size_t i = 0; i < kDiagnosticQueueCapacity; ++i) {
    log.emit(DiagnosticLevel::info, "app", "fill", "m", nullptr);
  }
  started = std::chrono::steady_clock::now();
  EXPECT_FALSE(log.flush(200ms));
  log.shutdown(200ms);  // the exit path gives up as well
  waited = std::chrono::steady_clock::now() - started;
  EXPECT_LT(waited, 10s);
  gate.open();
  EXPECT_TRUE(log.flush(5s));
}

TEST(DiagnosticWriter, FlushOnTheWriterThreadAnswersFalseWithoutWaiting) {
  std::optional<bool> answer;
  DiagnosticLog* log_pointer = nullptr;
  TemporaryDirectory directory;
  DiagnosticLog log({.expiry_time = nullptr, .before_writer_message = [&] {
                       if (!answer) answer = log_pointer->flush(1h);
                     }});
  log_pointer = &log;
  log.init(directory.path());
  log.emit(DiagnosticLevel::info, "app", "line", "m", nullptr);
  ASSERT_TRUE(log.flush(5s));
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(*answer);
}

TEST(DiagnosticWriter, SecondInitKeepsTheRunIdentifierTheFileAndTheOneWriter) {
  TemporaryDirectory first;
  TemporaryDirectory second;
  DiagnosticLog log;
  const int writers_before = threads_named("tamrel-diagnost");
  log.init(first.path());
  const std::string session = log.session_id();
  const auto configuration = log.configuration();
  EXPECT_EQ(threads_named("tamrel-diagnost"), writers_before + 1);
  std::this_thread::sleep_for(2ms);  // a later start time would show in a new identifier
  log.init(second.path());
  EXPECT_EQ(log.session_id(), session);
  EXPECT_EQ(log.configuration(), configuration);
  EXPECT_EQ(threads_named("tamrel-diagnost"), writers_before + 1);
  log.emit(DiagnosticLevel::info, "app", "after_second_init", "m", nullptr);
  EXPECT_EQ(testing::flushed_log_lines(log).size(), 1u);
  EXPECT_EQ(*configuration.log_path, (first.path() / "diagnostics" / "tamrel.jsonl").string());
}

TEST(DiagnosticWriter, UnusableFolderOrFileLeavesTheProcessWithoutAWriter) {
  TemporaryDirectory directory;
  const auto occupied = directory.path() / "data";
  write_whole_file(occupied, "a regular file where the data directory should be");
  DiagnosticLog no_folder;
  ::testing::internal::CaptureStderr();
  no_folder.init(occupied);
  const std::string folder_error = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(folder_error.starts_with("tamrel diagnostic directory could not be created: ")) << folder_error;
  const DiagnosticConfiguration configuration = no_folder.configuration();
  EXPECT_EQ(configuration.log_path, std::nullopt);
  EXPECT_EQ(configuration.queue_capacity, 2048u);
  EXPECT_EQ(configuration.maximum_file_bytes, 2'097'152u);
  EXPECT_TRUE(no_folder.flush(1s));
  ::testing::internal::CaptureStderr();
  no_folder.emit(DiagnosticLevel::error, "app", "still_echoed", "m", nullptr);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("still_echoed"), std::string::npos);

  const auto data = directory.path() / "blocked";
  std::filesystem::create_directories(data / "diagnostics" / "tamrel.jsonl");
  DiagnosticLog no_file;
  ::testing::internal::CaptureStderr();
  no_file.init(data);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tamrel diagnostic log could not be opened\n");
  EXPECT_EQ(no_file.configuration().log_path, (data / "diagnostics" / "tamrel.jsonl").string());
  EXPECT_TRUE(no_file.flush(1s));
}

}  // namespace
}  // namespace tamrel
