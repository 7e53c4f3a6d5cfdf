// The task runtime: pools that grow on demand up to their limit and keep order beyond it,
// survive throwing tasks, refuse cleanly when no thread can start, and a timer that runs or
// drops its actions.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/named_thread.h"
#include "base/task_runtime.h"

namespace tamrel {
namespace {

using namespace std::chrono_literals;

// Holds every task that enters it until opened.
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void wait_for_waiters(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waiting_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool open_ = false;
};

TEST(TaskPool, GrowsUpToItsLimitAndRunsTheRestInOrder) {
  TaskPool pool(TaskPoolOptions{.thread_name = "test-pool", .maximum_threads = 2});
  Gate gate;
  std::mutex order_mutex;
  std::vector<int> order;
  ASSERT_TRUE(pool.spawn([&] { gate.wait(); }));
  ASSERT_TRUE(pool.spawn([&] { gate.wait(); }));
  gate.wait_for_waiters(2);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(pool.spawn([&, i] {
      std::lock_guard lock(order_mutex);
      order.push_back(i);
    }));
  }
  EXPECT_EQ(pool.thread_count(), 2u);
  gate.open();
  pool.shutdown();
  EXPECT_EQ(order.size(), 5u);
  EXPECT_EQ(pool.thread_count(), 0u);
  EXPECT_FALSE(pool.spawn([] {}));
}

TEST(TaskPool, OneThreadRunsQueuedTasksInArrivalOrder) {
  TaskPool pool(TaskPoolOptions{.thread_name = "test-pool", .maximum_threads = 1});
  Gate gate;
  std::vector<int> order;
  ASSERT_TRUE(pool.spawn([&] { gate.wait(); }));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(pool.spawn([&, i] { order.push_back(i); }));
  gate.open();
  pool.shutdown();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(TaskPool, ThreadsCarryThePoolName) {
  TaskPool pool(TaskPoolOptions{.thread_name = "tamrel-async-commands"});
  std::promise<std::string> name;
  ASSERT_TRUE(pool.spawn([&] { name.set_value(current_thread_name()); }));
  EXPECT_EQ(name.get_future().get(), "tamrel-async-commands");
}

TEST(TaskPool, ReportsAnEscapedExceptionAndKeepsWorking) {
  std::atomic<int> reports{0};
  std::string caught;
  TaskPool pool(TaskPoolOptions{.thread_name = "test-pool",
                                .maximum_threads = 1,
                                .on_escaped_exception = [&] {
                                  ++reports;
                                  try {
                                    throw;
                                  } catch (const std::exception& error) {
                                    caught = error.what();
                                  }
                                }});
  std::promise<void> after;
  ASSERT_TRUE(pool.spawn([] { throw std::runtime_error("escaped"); }));
  ASSERT_TRUE(pool.spawn([&] { after.set_value(); }));
  after.get_future().get();
  pool.shutdown();
  EXPECT_EQ(reports.load(), 1);
  EXPECT_EQ(caught, "escaped");
}

TEST(TaskPool, RefusesATaskWhenNoThreadCanStartAndDropsIt) {
  auto owned = std::make_shared<int>(1);
  std::weak_ptr<int> watch = owned;
  TaskPool pool(TaskPoolOptions{.thread_name = "test-pool",
                                .start_thread = [](const std::string&, std::function<void()>) { return false; }});
  EXPECT_FALSE(pool.spawn([owned = std::move(owned)] {}));
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(pool.thread_count(), 0u);
}

TEST(TaskPool, IdleThreadsEnd) {
  TaskPool pool(TaskPoolOptions{.thread_name = "test-pool", .idle_time = 10ms});
  std::promise<void> ran;
  ASSERT_TRUE(pool.spawn([&] { ran.set_value(); }));
  ran.get_future().get();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (pool.thread_count() != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(pool.thread_count(), 0u);
  std::promise<void> again;
  ASSERT_TRUE(pool.spawn([&] { again.set_value(); }));
  again.get_future().get();
}

TEST(TaskTimer, RunsDueActionsAndDropsCancelledOnes) {
  TaskTimer timer("test-timer");
  std::promise<void> late_ran;
  std::atomic<bool> cancelled_ran{false};
  const auto cancelled = timer.schedule_after(20ms, [&] { cancelled_ran = true; });
  const auto late = timer.schedule_after(40ms, [&] { late_ran.set_value(); });
  ASSERT_NE(cancelled, 0u);
  ASSERT_NE(late, 0u);
  EXPECT_TRUE(timer.cancel(cancelled));
  EXPECT_FALSE(timer.cancel(cancelled));
  late_ran.get_future().get();
  EXPECT_FALSE(timer.cancel(late));
  EXPECT_FALSE(cancelled_ran.load());
}

TEST(TaskTimer, StopDropsPendingActionsAndRefusesNewOnes) {
  auto owned = std::make_shared<int>(1);
  std::weak_ptr<int> watch = owned;
  TaskTimer timer("test-timer");
  ASSERT_NE(timer.schedule_after(1h, [owned = std::move(owned)] {}), 0u);
  timer.stop();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(timer.schedule_after(0ms, [] {}), 0u);
}

TEST(TaskTimer, ADelayPastTheClocksRangeNeverComesDueAndANegativeOneIsDueNow) {
  TaskTimer timer("test-timer");
  std::atomic<bool> far_ran{false};
  std::promise<void> negative_ran;
  ASSERT_NE(timer.schedule_after(std::chrono::nanoseconds::max(), [&] { far_ran = true; }), 0u);
  ASSERT_NE(timer.schedule_after(std::chrono::nanoseconds::min(), [&] { negative_ran.set_value(); }), 0u);
  EXPECT_EQ(negative_ran.get_future().wait_for(5s), std::future_status::ready);
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(far_ran.load());
}

TEST(TaskTimer, AnswersNoIdWhenItsThreadCannotStart) {
  TaskTimer timer("test-timer", [](const std::string&, std::function<void()>) { return false; });
  EXPECT_EQ(timer.schedule_after(0ms, [] {}), 0u);
}

}  // namespace
}  // namespace tamrel
