// A writer killed at an arbitrary moment never leaves a half-written destination behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "base/durable_file.h"
#include "tests/support/temporary_directory.h"

namespace tamrel {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DurableFile, KilledWritersLeaveTheWholeOldOrTheWholeNewContent) {
  tamrel::testing::TemporaryDirectory scratch;
  const auto destination = scratch / "restoration" / "ui-checkpoint-v2.json";
  // Large enough that a kill often lands inside a write.
  const std::string old_content(512 * 1024, 'o');
  const std::string new_content(768 * 1024, 'n');
  ASSERT_TRUE(replace_file_durably(destination, old_content).has_value());

  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> delay_micros(0, 20000);
  for (int round = 0; round < 50; ++round) {
    const pid_t writer = ::fork();
    if (writer == 0) {
      for (std::uint64_t i = 0;; ++i)
        (void)replace_file_durably(destination, i % 2 == 0 ? new_content : old_content);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_micros(random)));
    ::kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string seen = read_file(destination);
    ASSERT_TRUE(seen == old_content || seen == new_content)
        << "round " << round << ": " << seen.size() << " bytes";
    // Leftover ".partial" files are evidence of the kill; clear them so rounds stay small.
    for (const auto& entry : fs::directory_iterator(destination.parent_path())) {
      if (entry.path() != destination) fs::remove(entry.path());
    }
  }
}

}  // namespace
}  // namespace tamrel
