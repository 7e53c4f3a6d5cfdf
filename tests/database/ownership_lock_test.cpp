#include "database/ownership_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/close_range.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temporary_directory.h"

extern char** environ;

namespace tamrel::database {
namespace {

using tamrel::testing::TemporaryDirectory;

constexpr const char* kInUse =
    "TAMREL_LIBRARY_IN_USE: Another Tamrel process is using this library. Close that instance "
    "before opening the "
    "same library. No restore was attempted.";
constexpr const char* kDifferentLibrary =
    "This process already owns a different Tamrel library. Restart before changing the active "
    "library root.";
constexpr const char* kNotRegular =
    "The library ownership lock is not a regular file. It was left unchanged.";

std::string outcome(const std::filesystem::path& directory) {
  auto acquired = acquire_library_ownership_lock(directory);
  return acquired ? "ok" : acquired.error();
}

// A forked process: the ownership slot is process-wide and set at most once, so every test
// that takes the lock does it in a child. The child runs `script`, reports its text, then stays
// alive (holding whatever it locked) until the parent lets it go or kills it.
class LockingChild {
 public:
  explicit LockingChild(const std::function<std::string()>& script) {
    int report[2];
    int control[2];
    if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(control, O_CLOEXEC) != 0)
      ADD_FAILURE() << "pipe2";
    pid_ = ::fork();
    if (pid_ == 0) {
      // Keep only the two pipe ends of this child, so that no other child's pipe stays open here.
      ::dup2(report[1], 100);
      ::dup2(control[0], 101);
      ::close_range(3, 99, 0);
      ::close_range(102, ~0U, 0);
      ::fcntl(100, F_SETFD, FD_CLOEXEC);
      ::fcntl(101, F_SETFD, FD_CLOEXEC);
      const std::string text = script();
      (void)!::write(100, text.data(), text.size());
      ::close(100);
      char byte;
      while (::read(101, &byte, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(report[1]);
    ::close(control[0]);
    report_ = report[0];
    control_ = control[1];
  }
  LockingChild(const LockingChild&) = delete;
  LockingChild& operator=(const LockingChild&) = delete;
  ~LockingChild() { finish(); }

  // What the script answered; waits until it has run.
  std::string report() {
    std::string text;
    char buffer[512];
    ssize_t count = 0;
    while ((count = ::read(report_, buffer, sizeof buffer)) > 0)
      text.append(buffer, static_cast<std::size_t>(count));
    return text;
  }

  void kill_hard() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    finish();
  }

 private:
  void finish() {
    if (control_ >= 0) ::close(control_);
    if (report_ >= 0) ::close(report_);
    control_ = report_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  int report_ = -1;
  int control_ = -1;
};

std::string outcome_in_child(const std::filesystem::path& directory) {
  LockingChild child([&] { return outcome(directory); });
  return child.report();
}

// Whether some process holds the lock, seen from this (non-owning) process.
bool lock_is_held(const std::filesystem::path& directory) {
  const int descriptor =
      ::open((directory / kLibraryOwnerLockFileName).c_str(), O_RDWR | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool held = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(descriptor);
  return held;
}

int open_descriptors_of(const std::filesystem::path& file) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    if (std::filesystem::read_symlink(entry.path(), ignored) == file) ++count;
  }
  return count;
}

TEST(OwnershipLock, ASecondProcessIsRefusedUntilTheOwnerIsKilled) {
  TemporaryDirectory scratch;
  const auto library = scratch / "library";
  LockingChild owner([&] { return outcome(library); });
  ASSERT_EQ(owner.report(), "ok");
  EXPECT_EQ(outcome_in_child(library), kInUse);
  EXPECT_EQ(outcome_in_child(scratch.path() / "library/"), kInUse);
  owner.kill_hard();
  EXPECT_EQ(outcome_in_child(library), "ok");
}

TEST(OwnershipLock, OneProcessKeepsItsFirstLibrary) {
  TemporaryDirectory scratch;
  const auto library = scratch / "library";
  const auto lock_file = library / kLibraryOwnerLockFileName;
  LockingChild owner([&] {
    std::ostringstream report;
    report << outcome(library) << '|' << outcome(library) << '|'
           << outcome(scratch.path() / "library/") << '|'
           << outcome(scratch.path().string() + "//library") << '|'
           << open_descriptors_of(lock_file) << '|' << outcome(scratch / "other");
    return report.str();
  });
  EXPECT_EQ(owner.report(), std::string("ok|ok|ok|ok|1|") + kDifferentLibrary);
  EXPECT_TRUE(lock_is_held(library));
  EXPECT_FALSE(std::filesystem::exists(scratch / "other"));
}

TEST(OwnershipLock, ThreadsRacingOnOneDirectoryAllSucceed) {
  TemporaryDirectory scratch;
  const auto library = scratch / "library";
  // A re-executed process rather than a fork: it starts threads, and the process taking the lock
  // must not have taken one before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::vector<std::string> answers(8);
        std::vector<std::thread> threads;
        for (auto& answer : answers)
          threads.emplace_back([&answer, &library] { answer = outcome(library); });
        for (auto& thread : threads) thread.join();
        std::string report;
        for (const auto& answer : answers) report += answer + ";";
        report += std::to_string(open_descriptors_of(library / kLibraryOwnerLockFileName));
        std::fputs(report.c_str(), stderr);
        // The re-executed test made its own scratch directory; _Exit skips its destructor.
        std::filesystem::remove_all(scratch.path());
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "^ok;ok;ok;ok;ok;ok;ok;ok;1$");
}

TEST(OwnershipLock, ALockPathThatIsNotARegularFileIsRefusedAndLeftInPlace) {
  TemporaryDirectory scratch;
  const auto with_directory = scratch / "a";
  std::filesystem::create_directories(with_directory / kLibraryOwnerLockFileName);
  const auto with_link = scratch / "b";
  std::filesystem::create_directories(with_link);
  std::ofstream(scratch / "target") << "keep";
  std::filesystem::create_symlink(scratch / "target", with_link / kLibraryOwnerLockFileName);

  // After a refusal the slot stays empty, so the same process may still lock another library.
  LockingChild child([&] {
    std::string report = outcome(with_directory);
    report += "|" + outcome(with_link);
    report += "|" + outcome(scratch / "c");
    return report;
  });
  EXPECT_EQ(child.report(), std::string(kNotRegular) + "|" + kNotRegular + "|ok");
  EXPECT_TRUE(std::filesystem::is_directory(with_directory / kLibraryOwnerLockFileName));
  EXPECT_TRUE(std::filesystem::is_symlink(with_link / kLibraryOwnerLockFileName));
  std::ifstream target(scratch / "target");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "keep");
}

TEST(OwnershipLock, CreatesMissingDirectoriesAndKeepsExistingContent) {
  TemporaryDirectory scratch;
  const auto nested = scratch / "x" / "y" / "library";
  EXPECT_EQ(outcome_in_child(nested), "ok");
  EXPECT_TRUE(std::filesystem::is_regular_file(nested / kLibraryOwnerLockFileName));
  EXPECT_EQ(std::filesystem::file_size(nested / kLibraryOwnerLockFileName), 0U);

  const auto existing = scratch / "existing";
  std::filesystem::create_directories(existing);
  std::ofstream(existing / kLibraryOwnerLockFileName) << "previous owner notes";
  EXPECT_EQ(outcome_in_child(existing), "ok");
  std::ifstream kept(existing / kLibraryOwnerLockFileName);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "previous owner notes");

  // A file where the directory should be: the creation error, with the system's text.
  std::ofstream(scratch / "occupied") << "x";
  EXPECT_TRUE(
      outcome_in_child(scratch / "occupied").starts_with("Could not open library storage: "));
}

TEST(OwnershipLock, AProgramStartedByTheOwnerDoesNotKeepTheLock) {
  TemporaryDirectory scratch;
  const auto library = scratch / "library";
  LockingChild owner([&] {
    const std::string locked = outcome(library);
    pid_t sleeper = 0;
    char program[] = "sleep";
    char seconds[] = "60";
    char* arguments[] = {program, seconds, nullptr};
    if (::posix_spawnp(&sleeper, "sleep", nullptr, nullptr, arguments, environ) != 0)
      return std::string("spawn");
    return locked + "|" + std::to_string(sleeper);
  });
  const std::string report = owner.report();
  ASSERT_TRUE(report.starts_with("ok|")) << report;
  const pid_t sleeper = std::stoi(report.substr(3));
  owner.kill_hard();
  EXPECT_EQ(outcome_in_child(library), "ok");
  ::kill(sleeper, SIGKILL);
}

TEST(OwnershipLock, DirectoriesCompareByComponents) {
  struct Case {
    const char* first;
    const char* second;
    bool same;
  };
  const std::vector<Case> cases = {
      {"/data/lib", "/data/lib", true},    {"/data/lib/", "/data/lib", true},
      {"/data//lib", "/data/lib", true},   {"data/lib", "/data/lib", false},
      {"/data/lib", "/data/Lib", false},   {"/data/lib/x", "/data/lib", false},
      {"/data/./lib", "/data/lib", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(same_library_directory(c.first, c.second), c.same) << c.first << " vs " << c.second;
  }
}

}  // namespace
}  // namespace tamrel::database
