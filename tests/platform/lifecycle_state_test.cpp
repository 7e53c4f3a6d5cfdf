// The lifecycle state of a platform runtime: numbering, clock stamps, the stored snapshot.
#include "platform/lifecycle_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace tamrel {
namespace {

TEST(Lifecycle, NumbersTransitionsFromOneAndStoresTheLatest) {
  auto clock = std::make_shared<platform::FakeWallClock>(1'700'000'000'000);
  LifecycleState state(clock);
  EXPECT_EQ(state.current_snapshot(), (LifecycleSnapshot{1, 0, LifecyclePhase::Starting, 0}));

  EXPECT_EQ(state.record_lifecycle_phase(LifecyclePhase::Foreground),
            (LifecycleSnapshot{1, 1, LifecyclePhase::Foreground, 1'700'000'000'000}));
  clock->fail_with("clock unavailable");
  const LifecycleSnapshot unclocked = state.record_lifecycle_phase(LifecyclePhase::TerminationRequested);
  EXPECT_EQ(unclocked, (LifecycleSnapshot{1, 2, LifecyclePhase::TerminationRequested, 0}));
  EXPECT_EQ(state.current_snapshot(), unclocked);
}

TEST(Lifecycle, ADamagedSnapshotLockStillAnswersNumberedRecords) {
  LifecycleState state(std::make_shared<platform::FakeWallClock>(5));
  state.record_lifecycle_phase(LifecyclePhase::Foreground);
  state.damage_for_testing();
  EXPECT_EQ(state.record_lifecycle_phase(LifecyclePhase::Terminating),
            (LifecycleSnapshot{1, 2, LifecyclePhase::Terminating, 5}));
  EXPECT_EQ(state.current_snapshot(), std::nullopt);
}

TEST(Lifecycle, ConcurrentRecordingsGetDistinctIncreasingNumbers) {
  LifecycleState state(std::make_shared<platform::FakeWallClock>(0));
  constexpr int kThreads = 8;
  constexpr int kEach = 200;
  std::vector<std::vector<std::uint64_t>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) seen[t].push_back(state.record_lifecycle_phase(LifecyclePhase::Foreground).sequence);
    });
  }
  for (auto& thread : threads) thread.join();
  std::vector<std::uint64_t> all;
  for (const auto& numbers : seen) {
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    all.insert(all.end(), numbers.begin(), numbers.end());
  }
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], i + 1);
  EXPECT_LE(state.current_snapshot()->sequence, all.back());
}

}  // namespace
}  // namespace tamrel
