// Cancellation scopes: one wake-up per cancel, no missed cancel however waits race with it, and
// callbacks that run exactly once.
#include "task_cancellation/cancellation_scope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>

namespace tamrel {
namespace {

using namespace std::chrono_literals;

// Long enough never to pass in a correct run; it only turns a missed wake-up into a failure
// instead of a hang.
constexpr auto kHangGuard = 60s;

TEST(CancellationScope, CancellingTwiceWakesEachWaiterOnceAndRunsCallbacksOnce) {
  const CancellationScope scope = new_cancellation_scope();
  constexpr int kWaiters = 4;
  std::atomic<int> woken{0};
  std::latch waiting(kWaiters);
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    waiters.emplace_back([&, clone = scope] {
      waiting.count_down();
      clone.wait_for_cancellation();
      woken.fetch_add(1);
    });
  }
  std::atomic<int> callback_runs{0};
  const CancellationCallback registration = scope.on_cancel([&] { callback_runs.fetch_add(1); });
  waiting.wait();
  EXPECT_FALSE(scope.is_cancelled());
  EXPECT_EQ(woken.load(), 0);

  EXPECT_TRUE(scope.cancel());
  EXPECT_FALSE(scope.cancel());
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(woken.load(), kWaiters);
  EXPECT_EQ(callback_runs.load(), 1);
  EXPECT_TRUE(scope.is_cancelled());
}

TEST(CancellationScope, WaitsAndCallbacksAfterTheCancelCompleteAtOnce) {
  const CancellationScope scope;
  EXPECT_FALSE(scope.wait_for_cancellation_for(1ms));
  scope.cancel();
  scope.wait_for_cancellation();
  EXPECT_TRUE(scope.wait_for_cancellation_for(0ns));

  std::thread::id ran_on;
  const CancellationCallback late = scope.on_cancel([&] { ran_on = std::this_thread::get_id(); });
  EXPECT_EQ(ran_on, std::this_thread::get_id());

  // Clones share the state; separate scopes do not.
  const CancellationScope clone = scope;
  EXPECT_TRUE(clone.same_scope(scope));
  EXPECT_TRUE(clone.is_cancelled());
  EXPECT_FALSE(CancellationScope().is_cancelled());
}

TEST(CancellationScope, ManyThreadsRacingWaitsAgainstOneCancelNeverMissIt) {
  constexpr int kRounds = 200;
  constexpr int kWaiters = 6;
  for (int round = 0; round < kRounds; ++round) {
    const CancellationScope scope;
    std::latch start(kWaiters + 1);
    std::atomic<int> seen{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kWaiters; ++i) {
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        // Half the waiters also register a callback, racing the cancel.
        std::atomic<int> runs{0};
        CancellationCallback callback;
        if (i % 2 == 0) callback = scope.on_cancel([&] { runs.fetch_add(1); });
        if (scope.wait_for_cancellation_for(kHangGuard)) seen.fetch_add(1);
        callback.reset();
        if (i % 2 == 0) {
          EXPECT_EQ(runs.load(), 1);
        }
      });
    }
    start.arrive_and_wait();
    scope.cancel();
    for (std::thread& thread : threads) thread.join();
    ASSERT_EQ(seen.load(), kWaiters) << "round " << round;
  }
}

TEST(CancellationScope, DroppedCallbacksNeverRunAndADropWaitsForARunningCallback) {
  const CancellationScope scope;
  std::atomic<int> dropped_runs{0};
  {
    const CancellationCallback dropped = scope.on_cancel([&] { dropped_runs.fetch_add(1); });
  }
  CancellationCallback reset_early = scope.on_cancel([&] { dropped_runs.fetch_add(1); });
  reset_early.reset();

  // A callback that drops its own registration does not deadlock.
  CancellationCallback self_dropping;
  std::atomic<bool> self_dropped{false};
  self_dropping = scope.on_cancel([&] {
    self_dropping.reset();
    self_dropped = true;
  });

  std::latch started(1);
  std::latch proceed(1);
  std::atomic<bool> finished{false};
  CancellationCallback blocking = scope.on_cancel([&] {
    started.count_down();
    proceed.wait();
    finished = true;
  });
  std::thread canceller([&] { scope.cancel(); });
  started.wait();
  std::atomic<bool> finished_when_dropped{false};
  std::thread dropper([&] {
    blocking.reset();
    finished_when_dropped = finished.load();
  });
  // Give the dropper time to reach its wait; the callback may only end after that.
  std::this_thread::sleep_for(50ms);
  proceed.count_down();
  dropper.join();
  canceller.join();
  EXPECT_TRUE(finished_when_dropped.load());
  EXPECT_TRUE(self_dropped.load());
  EXPECT_EQ(dropped_runs.load(), 0);
}

}  // namespace
}  // namespace tamrel
