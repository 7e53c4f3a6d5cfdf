// Planning PDF text and OCR workers from processors, memory, running document jobs and the
// environment override.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdf_backend/extraction/worker_plan.h"
#include "platform/platform_runtime.h"
#include "platform/system_resources.h"

namespace tamrel::pdf {
namespace {

constexpr std::uint64_t kMiB = 1ull << 20;
constexpr std::uint64_t kGiB = 1ull << 30;

platform::SystemResources machine(std::uint64_t cpus, std::uint64_t memory) {
  platform::SystemResources snapshot;
  snapshot.logical_cpus = cpus;
  snapshot.available_memory_bytes = memory;
  return snapshot;
}

TEST(WorkerPlan, FollowsTheExampleTable) {
  struct Case {
    std::uint64_t cpus, memory, jobs, per_worker, items, workers, budget;
  };
  const std::vector<Case> cases = {
      {8, 16 * kGiB, 1, 96 * kMiB, 100, 8, 12 * kGiB},
      {8, 4 * kGiB, 2, 384 * kMiB, 100, 4, 1536 * kMiB},
      {8, 1 * kGiB, 1, 96 * kMiB, 100, 5, 512 * kMiB},
      {8, 1 * kGiB, 1, 384 * kMiB, 100, 1, 512 * kMiB},
  };
  for (const Case& c : cases) {
    const WorkerPlan plan = plan_workers(c.items, c.per_worker, std::nullopt, c.jobs, machine(c.cpus, c.memory));
    EXPECT_EQ(plan.workers, c.workers) << c.memory << " " << c.per_worker;
    EXPECT_EQ(plan.working_budget_bytes, c.budget) << c.memory << " " << c.per_worker;
    EXPECT_EQ(plan.logical_cpus, c.cpus);
    EXPECT_EQ(plan.available_memory_bytes, c.memory);
    EXPECT_EQ(plan.per_worker_bytes, c.per_worker);
  }
}

TEST(WorkerPlan, OverridesOnlyLowerAValidCount) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> parsed;
    std::uint64_t workers;  // with a computed count of 8
  };
  const std::vector<Case> cases = {
      {"0", std::nullopt, 8},  {"abc", std::nullopt, 8}, {"-2", std::nullopt, 8}, {"3", 3, 3},
      {"64", 64, 8},           {" +3 ", 3, 3},           {"", std::nullopt, 8},   {"+", std::nullopt, 8},
      {"18446744073709551616", std::nullopt, 8},         {"\xff", std::nullopt, 8}, {"3 4", std::nullopt, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_worker_override(c.text), c.parsed) << c.text;
    EXPECT_EQ(plan_workers(100, 96 * kMiB, parse_worker_override(c.text), 1, machine(8, 16 * kGiB)).workers, c.workers)
        << c.text;
  }
  // No items: no workers, whatever the override says.
  EXPECT_EQ(plan_workers(0, 96 * kMiB, 3, 1, machine(8, 16 * kGiB)).workers, 0u);
}

TEST(WorkerPlan, DegradesToSafeValues) {
  // Memory unknown: processors and items only, no budget.
  WorkerPlan plan = plan_workers(100, 96 * kMiB, std::nullopt, 1, machine(6, 0));
  EXPECT_EQ(plan.workers, 6u);
  EXPECT_EQ(plan.working_budget_bytes, 0u);
  // Four jobs on two processors still get one worker each.
  EXPECT_EQ(plan_workers(100, 96 * kMiB, std::nullopt, 4, machine(2, 16 * kGiB)).workers, 1u);
  // Zero processors and zero jobs are raised to one.
  plan = plan_workers(100, 96 * kMiB, std::nullopt, 0, machine(0, 0));
  EXPECT_EQ(plan.workers, 1u);
  EXPECT_EQ(plan.logical_cpus, 1u);
  // One page, at most one worker.
  EXPECT_EQ(plan_workers(1, 96 * kMiB, std::nullopt, 1, machine(16, 64 * kGiB)).workers, 1u);
  // Memory so large that 25 % of it would overflow 64 bits.
  plan = plan_workers(100, 96 * kMiB, std::nullopt, 1, machine(8, UINT64_MAX));
  EXPECT_EQ(plan.workers, 8u);
  EXPECT_GT(plan.working_budget_bytes, 0u);
  // Fewer usable bytes than jobs: no memory limit.
  EXPECT_EQ(plan_workers(100, 96 * kMiB, std::nullopt, 4, machine(8, 2)).workers, 2u);
  // No per-worker size: no memory limit.
  EXPECT_EQ(plan_workers(100, 0, std::nullopt, 1, machine(8, kGiB)).workers, 8u);
}

TEST(WorkerPlan, LimitedMachinesGetOneWorker) {
  struct Case {
    const char* name;
    platform::SystemResources snapshot;
  };
  std::vector<Case> cases;
  for (std::uint8_t thermal : {2, 3}) {
    platform::SystemResources s = machine(16, 16 * kGiB);
    s.thermal_state = thermal;
    cases.push_back({thermal == 2 ? "thermal state 2" : "thermal state 3", s});
  }
  platform::SystemResources low = machine(16, 16 * kGiB);
  low.low_memory = true;
  cases.push_back({"low memory", low});
  platform::SystemResources serial = machine(16, 16 * kGiB);
  serial.parallel_allowed = false;
  cases.push_back({"parallel work not allowed", serial});
  for (const Case& c : cases) EXPECT_EQ(plan_workers(100, 96 * kMiB, std::nullopt, 1, c.snapshot).workers, 1u) << c.name;
  platform::SystemResources warm = machine(16, 16 * kGiB);
  warm.thermal_state = 1;
  EXPECT_EQ(plan_workers(100, 96 * kMiB, std::nullopt, 1, warm).workers, 16u);
}

TEST(WorkerPlan, ReadsThePlatformSnapshotAndTheNamedVariable) {
  auto runtime = platform::fake_platform_runtime("io.vantor.kelbrand.tamrel.dev", 0);
  auto probe = std::make_shared<platform::FixedSystemResourceProbe>(machine(8, 16 * kGiB));
  runtime.resources = probe;
  ASSERT_TRUE(platform::install_platform_runtime(runtime).has_value());
  ::setenv("TAMREL_TEST_PDF_WORKERS", " +3 ", 1);
  EXPECT_EQ(plan_worker_count(100, 96 * kMiB, "TAMREL_TEST_PDF_WORKERS").workers, 3u);
  ::unsetenv("TAMREL_TEST_PDF_WORKERS");
  const WorkerPlan plan = plan_worker_count(100, 96 * kMiB, "TAMREL_TEST_PDF_WORKERS");
  EXPECT_EQ(plan.workers, 8u / active_document_task_count());
  EXPECT_EQ(plan.available_memory_bytes, 16 * kGiB);
  ASSERT_TRUE(platform::install_platform_runtime(platform::default_desktop_platform_runtime("test")).has_value());
}

}  // namespace
}  // namespace tamrel::pdf
