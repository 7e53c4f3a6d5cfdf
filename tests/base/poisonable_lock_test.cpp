// Poisoning rules of the two lock types: a failure while holding the write side poisons for
// good, anything else does not, and the locks still exclude each other.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <utility>
#include <thread>
#include <vector>

#include "base/poisonable_mutex.h"
#include "base/poisonable_shared_mutex.h"

namespace tamrel {
namespace {

template <class TakeLock>
void fail_while_holding(TakeLock take_lock) {
  try {
    auto guard = take_lock();
    ASSERT_TRUE(guard.has_value());
    throw std::runtime_error("failed mid-update");
  } catch (const std::runtime_error&) {
  }
}

// Takes the lock in its destructor, i.e. while another exception is unwinding the stack.
struct LocksDuringUnwinding {
  PoisonableMutex<int>& mutex;
  ~LocksDuringUnwinding() {
    auto guard = mutex.lock();
    EXPECT_TRUE(guard.has_value());
  }
};

TEST(PoisonableMutex, FailureWhileHeldPoisonsEveryLaterLock) {
  PoisonableMutex<int> mutex(5);
  {
    auto guard = mutex.lock();
    ASSERT_TRUE(guard.has_value());
    **guard += 1;
  }
  EXPECT_EQ(**mutex.lock(), 6);
  fail_while_holding([&] { return mutex.lock(); });
  EXPECT_TRUE(mutex.is_poisoned());
  EXPECT_EQ(mutex.lock().error(), LockPoisoned{});
  EXPECT_FALSE(mutex.lock().has_value());
}

TEST(PoisonableMutex, ExceptionsThatDoNotLeaveTheHoldingScopeDoNotPoison) {
  PoisonableMutex<int> mutex;
  {
    auto guard = mutex.lock();
    try {
      throw std::runtime_error("handled inside");
    } catch (const std::runtime_error&) {
    }
  }
  // A guard taken and released normally while an unrelated exception unwinds.
  try {
    LocksDuringUnwinding locker{mutex};
    throw std::runtime_error("unrelated failure");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(mutex.is_poisoned());
}

TEST(PoisonableMutex, PoisonForTestingWaitsForTheHolderThenPoisons) {
  PoisonableMutex<int> mutex(1);
  std::thread poisoner;
  {
    auto guard = mutex.lock();
    ASSERT_TRUE(guard.has_value());
    poisoner = std::thread([&] { mutex.poison_for_testing(); });
    **guard = 2;
    EXPECT_FALSE(mutex.is_poisoned());  // the poisoner cannot get past the holder
  }
  poisoner.join();
  EXPECT_TRUE(mutex.is_poisoned());
  EXPECT_EQ(mutex.lock().error(), LockPoisoned{});
}

TEST(PoisonableMutex, ExcludesConcurrentHolders) {
  PoisonableMutex<long> mutex;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20'000; ++i) **mutex.lock() += 1;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(**mutex.lock(), 80'000);
}

TEST(PoisonableSharedMutex, WriterFailurePoisonsReadersAndWriters) {
  PoisonableSharedMutex<int> lock(1);
  {
    auto first = lock.read();
    auto second = lock.read();  // readers share
    ASSERT_TRUE(first.has_value() && second.has_value());
    EXPECT_EQ(**first + **second, 2);
  }
  fail_while_holding([&] { return lock.write(); });
  EXPECT_TRUE(lock.is_poisoned());
  EXPECT_FALSE(lock.read().has_value());
  EXPECT_FALSE(lock.write().has_value());
}

TEST(PoisonableSharedMutex, ReaderFailureDoesNotPoison) {
  PoisonableSharedMutex<int> lock(1);
  fail_while_holding([&] { return lock.read(); });
  EXPECT_FALSE(lock.is_poisoned());
  **lock.write() = 2;
  EXPECT_EQ(**lock.read(), 2);
}

TEST(PoisonableSharedMutex, PoisonForTestingWaitsForReadersThenPoisonsBothSides) {
  PoisonableSharedMutex<int> lock(1);
  std::thread poisoner;
  {
    auto reader = lock.read();
    ASSERT_TRUE(reader.has_value());
    poisoner = std::thread([&] { lock.poison_for_testing(); });
    EXPECT_EQ(**reader, 1);
    EXPECT_FALSE(lock.is_poisoned());  // the poisoner waits like a writer
  }
  poisoner.join();
  EXPECT_TRUE(lock.is_poisoned());
  EXPECT_FALSE(lock.read().has_value());
  EXPECT_FALSE(lock.write().has_value());
}

TEST(PoisonableSharedMutex, WritersExcludeReadersAndEachOther) {
  // The pair is only ever seen equal if a reader never overlaps a half-done write.
  PoisonableSharedMutex<std::pair<long, long>> lock;
  std::atomic<bool> torn{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20'000; ++i) {
        auto guard = lock.write();
        ++(*guard)->first;
        ++(*guard)->second;
      }
    });
    threads.emplace_back([&] {
      for (int i = 0; i < 20'000; ++i) {
        auto guard = lock.read();
        if ((*guard)->first != (*guard)->second) torn = true;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(torn.load());
  EXPECT_EQ((*lock.read())->first, 40'000);
}

}  // namespace
}  // namespace tamrel
