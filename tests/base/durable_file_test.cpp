#include "base/durable_file.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temporary_directory.h"

namespace tamrel {
namespace {

namespace fs = std::filesystem;
using tamrel::testing::TemporaryDirectory;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const fs::path& path, std::string_view content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::vector<fs::path> partial_files(const fs::path& directory) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().filename().string().ends_with(".partial")) found.push_back(entry.path());
  }
  return found;
}

fs::path publication_name(const fs::path& directory, std::uint64_t sequence) {
  return directory / fmt::format(".tamrel-write-{}-{}.partial", ::getpid(), sequence);
}

void expect_error(const DurableResult& result, DurableFileError error, std::errc condition,
                  const char* message) {
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), make_error_code(error));
  EXPECT_EQ(result.error(), condition);
  EXPECT_EQ(result.error().message(), message);
}

TEST(DurableFile, ReplacesContentAndLeavesNoTemporaryFile) {
  TemporaryDirectory scratch;
  const auto destination = scratch / "checkpoint.json";
  ASSERT_TRUE(replace_file_durably(destination, "first").has_value());
  EXPECT_EQ(read_file(destination), "first");
  ASSERT_TRUE(replace_file_durably(destination, std::string(3 << 20, 'x')).has_value());
  EXPECT_EQ(read_file(destination), std::string(3 << 20, 'x'));
  ASSERT_TRUE(replace_file_durably(destination, "").has_value());
  EXPECT_EQ(read_file(destination), "");
  EXPECT_TRUE(partial_files(scratch.path()).empty());
  EXPECT_EQ(fs::status(destination).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(DurableFile, CreatesMissingParentsOutermostFirst) {
  TemporaryDirectory scratch;
  const auto destination = scratch / "device-state" / "nested" / "deeper" / "ui-checkpoint-v2.json";
  ASSERT_TRUE(replace_file_durably(destination, "{}").has_value());
  EXPECT_EQ(read_file(destination), "{}");

  // Many writers creating the same new directories at once all succeed.
  const auto shared = scratch / "p" / "q" / "r" / "s";
  std::vector<std::thread> writers;
  std::vector<DurableResult> results(8);
  for (auto& result : results) {
    writers.emplace_back(
        [&result, &shared] { result = create_parent_directories_durably(shared); });
  }
  for (auto& writer : writers) writer.join();
  for (const auto& result : results) EXPECT_TRUE(result.has_value()) << result.error().message();
  EXPECT_TRUE(fs::is_directory(shared));
  // Nothing missing: success without creating anything.
  EXPECT_TRUE(create_parent_directories_durably(shared).has_value());
}

TEST(DurableFile, RefusedDestinationsChangeNothing) {
  TemporaryDirectory scratch;
  fs::create_directory(scratch / "a-directory");
  write_file(scratch / "target", "target content");
  fs::create_symlink(scratch / "target", scratch / "a-link");
  fs::create_symlink(scratch / "nowhere", scratch / "a-dangling-link");
  write_file(scratch / "a-file", "file content");
  ASSERT_EQ(::mkfifo((scratch / "a-fifo").c_str(), 0600), 0);

  struct Case {
    fs::path destination;
    DurableFileError error;
    std::errc condition;
    const char* message;
  };
  const std::vector<Case> cases = {
      {scratch / "a-directory", DurableFileError::destination_not_regular,
       std::errc::invalid_argument, "A replacement destination must be a regular file or absent."},
      {scratch / "a-link", DurableFileError::destination_not_regular, std::errc::invalid_argument,
       "A replacement destination must be a regular file or absent."},
      {scratch / "a-dangling-link", DurableFileError::destination_not_regular,
       std::errc::invalid_argument, "A replacement destination must be a regular file or absent."},
      {scratch / "a-fifo", DurableFileError::destination_not_regular, std::errc::invalid_argument,
       "A replacement destination must be a regular file or absent."},
      {"bare-name.json", DurableFileError::missing_explicit_parent, std::errc::invalid_argument,
       "The persistence path must have an explicit parent directory."},
      {scratch / "a-file" / "child.json", DurableFileError::parent_not_a_directory,
       std::errc::not_a_directory, "The persistence parent is not a directory."},
      {scratch / "a-link" / "child.json", DurableFileError::parent_not_a_directory,
       std::errc::not_a_directory, "The persistence parent is not a directory."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination.string());
    expect_error(replace_file_durably(c.destination, "new"), c.error, c.condition, c.message);
  }
  EXPECT_TRUE(fs::is_directory(scratch / "a-directory"));
  EXPECT_TRUE(fs::is_empty(scratch / "a-directory"));
  EXPECT_TRUE(fs::is_symlink(scratch / "a-link"));
  EXPECT_TRUE(fs::is_symlink(scratch / "a-dangling-link"));
  EXPECT_FALSE(fs::exists(scratch / "nowhere"));
  EXPECT_EQ(read_file(scratch / "target"), "target content");
  EXPECT_EQ(read_file(scratch / "a-file"), "file content");
  EXPECT_FALSE(fs::exists("bare-name.json"));
  EXPECT_TRUE(partial_files(scratch.path()).empty());
}

TEST(DurableFile, SyncDirectoryRequiresARealDirectory) {
  TemporaryDirectory scratch;
  write_file(scratch / "file", "x");
  fs::create_directory(scratch / "directory");
  fs::create_directory_symlink(scratch / "directory", scratch / "link");

  EXPECT_TRUE(sync_directory(scratch / "directory").has_value());
  for (const auto& refused : {scratch / "file", scratch / "link"}) {
    expect_error(sync_directory(refused), DurableFileError::not_a_durable_directory,
                 std::errc::not_a_directory,
                 "Directory durability requires an existing non-symlink directory.");
  }
  auto missing = sync_directory(scratch / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
}

TEST(DurableFile, GivesUpAfter128TakenNamesWithoutTouchingThem) {
  TemporaryDirectory scratch;
  const auto destination = scratch / "export.bin";
  write_file(destination, "old");
  const std::uint64_t first = durable_file_detail::peek_publication_counter();
  for (std::uint64_t sequence = first; sequence < first + 128; ++sequence) {
    write_file(publication_name(scratch.path(), sequence), "evidence " + std::to_string(sequence));
  }
  expect_error(replace_file_durably(destination, "new"),
               DurableFileError::publication_name_exhausted, std::errc::file_exists,
               "Could not reserve a private publication file without replacing existing evidence.");
  EXPECT_EQ(read_file(destination), "old");
  EXPECT_EQ(partial_files(scratch.path()).size(), 128U);
  for (std::uint64_t sequence = first; sequence < first + 128; ++sequence) {
    EXPECT_EQ(read_file(publication_name(scratch.path(), sequence)),
              "evidence " + std::to_string(sequence));
  }

  // With 127 names taken, the 128th attempt still finds a free one.
  const std::uint64_t next = durable_file_detail::peek_publication_counter();
  EXPECT_EQ(next, first + 128);
  for (std::uint64_t sequence = next; sequence < next + 127; ++sequence) {
    write_file(publication_name(scratch.path(), sequence), "taken");
  }
  ASSERT_TRUE(replace_file_durably(destination, "new").has_value());
  EXPECT_EQ(read_file(destination), "new");
}

// The child's file-size limit makes the write fail part-way (EFBIG instead of SIGXFSZ).
TEST(DurableFile, AFailedWriteLeavesTheOldContentAndThePartialFile) {
  TemporaryDirectory scratch;
  const auto destination = scratch / "page-0001.png";
  write_file(destination, "old image");
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto result = replace_file_durably(destination, std::string(64 * 1024, 'n'));
    ::_exit(!result.has_value() && result.error() == std::errc::file_too_large ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(destination), "old image");
  const auto leftovers = partial_files(scratch.path());
  ASSERT_EQ(leftovers.size(), 1U);
  EXPECT_EQ(fs::file_size(leftovers.front()), 4096U);
}

}  // namespace
}  // namespace tamrel
