// The desktop resource probe on Linux (processors lowered to the cgroup's CPU quota, memory to
// what its limit leaves), the process slot's probe, and the fake platform's fixed snapshot.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/platform_runtime.h"
#include "platform/system_resources.h"
#include "tests/support/temporary_directory.h"

namespace tamrel::platform {
namespace {

void write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::uint64_t affinity_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  sched_getaffinity(0, sizeof set, &set);
  return static_cast<std::uint64_t>(CPU_COUNT(&set));
}

TEST(SystemResources, LowersTheMachineToItsCgroupLimits) {
  tamrel::testing::TemporaryDirectory root;
  LinuxResourceSources sources{root.path() / "meminfo", root.path() / "cgroup", root.path() / "fs"};
  write(sources.meminfo, "MemTotal:       32000000 kB\nMemAvailable:   16000000 kB\n");
  write(sources.self_cgroup, "0::/work.slice/job\n");
  const auto group = sources.cgroup_root / "work.slice" / "job";
  write(group / "cpu.max", "150000 100000\n");
  write(group / "memory.max", "1000000000\n");
  write(group / "memory.current", "400000000\n");

  SystemResources snapshot = DesktopSystemResourceProbe(sources).system_resources();
  EXPECT_EQ(snapshot.logical_cpus, std::min<std::uint64_t>(2, affinity_count()));
  EXPECT_EQ(snapshot.available_memory_bytes, 600'000'000u);
  EXPECT_EQ(snapshot.thermal_state, 4);
  EXPECT_FALSE(snapshot.low_memory);
  EXPECT_TRUE(snapshot.parallel_allowed);

  // No quota and no limit: the machine's own numbers.
  write(group / "cpu.max", "max 100000\n");
  write(group / "memory.max", "max\n");
  snapshot = DesktopSystemResourceProbe(sources).system_resources();
  EXPECT_EQ(snapshot.logical_cpus, affinity_count());
  EXPECT_EQ(snapshot.available_memory_bytes, 16'000'000ull * 1024);

  // A cgroup using more than its limit leaves nothing; unreadable memory reads as 0.
  write(group / "memory.max", "100\n");
  write(group / "memory.current", "200\n");
  EXPECT_EQ(DesktopSystemResourceProbe(sources).system_resources().available_memory_bytes, 0u);
  std::filesystem::remove(sources.meminfo);
  std::filesystem::remove(sources.self_cgroup);
  snapshot = DesktopSystemResourceProbe(sources).system_resources();
  EXPECT_EQ(snapshot.available_memory_bytes, 0u);
  EXPECT_GE(snapshot.logical_cpus, 1u);
}

TEST(SystemResources, ThePlatformSlotAnswersItsProbe) {
  auto runtime = fake_platform_runtime("test", 0);
  EXPECT_EQ(runtime.resources->system_resources(), kFakeSystemResources);
  EXPECT_EQ(kFakeSystemResources.logical_cpus, 4u);
  EXPECT_EQ(kFakeSystemResources.available_memory_bytes, 8ull << 30);
  auto probe = std::make_shared<FixedSystemResourceProbe>(SystemResources{3, 1234, 2, true, false});
  runtime.resources = probe;
  ASSERT_TRUE(install_platform_runtime(runtime).has_value());
  EXPECT_EQ(platform_system_resources(), (SystemResources{3, 1234, 2, true, false}));
  probe->replace(SystemResources{5, 1, 4, false, true});
  EXPECT_EQ(platform_system_resources().logical_cpus, 5u);

  runtime.resources = nullptr;
  ASSERT_TRUE(install_platform_runtime(runtime).has_value());
  EXPECT_GE(platform_system_resources().logical_cpus, 1u);
  EXPECT_NE(default_desktop_platform_runtime("test").resources, nullptr);
  // Leave the slot as the other suites expect it: the desktop runtime.
  ASSERT_TRUE(install_platform_runtime(default_desktop_platform_runtime("test")).has_value());
}

// Runs the probe in a child process moved into a fresh cgroup v2 group with a CPU quota of 1.5
// processors and a 256 MiB memory limit; skipped where no such group can be made.
TEST(SystemResources, ReadsARealCgroupWithQuotaAndLimit) {
  const std::filesystem::path cgroup_root = "/sys/fs/cgroup";
  if (!std::filesystem::exists(cgroup_root / "cgroup.controllers")) GTEST_SKIP() << "no cgroup v2 hierarchy";
  const auto group = cgroup_root / ("tamrel-probe-" + std::to_string(::getpid()));
  std::error_code error;
  if (!std::filesystem::create_directory(group, error)) GTEST_SKIP() << "cannot create a cgroup: " << error.message();
  std::ofstream(group / "cpu.max") << "150000 100000\n";
  std::ofstream(group / "memory.max") << "268435456\n";
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    std::ofstream(group / "cgroup.procs") << ::getpid() << '\n';
    const SystemResources s = DesktopSystemResourceProbe().system_resources();
    const std::uint64_t values[2] = {s.logical_cpus, s.available_memory_bytes};
    (void)!::write(pipe_ends[1], values, sizeof values);
    ::_exit(0);
  }
  std::uint64_t values[2] = {0, 0};
  const bool read = ::read(pipe_ends[0], values, sizeof values) == sizeof values;
  ::waitpid(child, nullptr, 0);
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  std::filesystem::remove(group, error);
  if (!read || values[1] == 0) GTEST_SKIP() << "the child could not join the cgroup";
  EXPECT_EQ(values[0], std::min<std::uint64_t>(2, affinity_count()));
  EXPECT_LE(values[1], 268'435'456u);
}

}  // namespace
}  // namespace tamrel::platform
