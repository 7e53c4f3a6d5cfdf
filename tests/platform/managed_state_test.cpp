// The managed-state registry: one value per kind, a second publication refused, lookups of
// unpublished kinds named in the error, and concurrent publication.
#include "platform/managed_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tamrel {
namespace {

struct AppPaths {
  static constexpr std::string_view kManagedStateKind = "AppPaths";
  std::string data_directory;
};

struct PlainRuntime {
  int value = 0;
};

TEST(ManagedState, EachKindIsPublishedOnceAndLookedUpByType) {
  ManagedStateRegistry registry;
  auto missing = registry.lookup<AppPaths>();
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().code, "managed_state_not_published");
  EXPECT_NE(missing.error().message.find("AppPaths"), std::string::npos);
  EXPECT_FALSE(registry.is_published<AppPaths>());

  ASSERT_TRUE(registry.publish(AppPaths{"/first"}).has_value());
  auto second = registry.publish(AppPaths{"/second"});
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().code, "managed_state_already_published");
  EXPECT_NE(second.error().message.find("AppPaths"), std::string::npos);
  EXPECT_EQ(registry.lookup<AppPaths>().value()->data_directory, "/first");
  EXPECT_EQ(registry.lookup<AppPaths>().value(), registry.lookup<AppPaths>().value());

  // Kinds without a declared name are named by their type.
  auto unnamed = registry.lookup<PlainRuntime>();
  ASSERT_FALSE(unnamed.has_value());
  EXPECT_NE(unnamed.error().message.find("PlainRuntime"), std::string::npos);
  EXPECT_EQ(registry.publish(std::shared_ptr<PlainRuntime>()).error().code, "managed_state_empty");
  EXPECT_FALSE(registry.is_published<PlainRuntime>());
}

TEST(ManagedState, ConcurrentPublicationsLeaveExactlyOneValue) {
  ManagedStateRegistry registry;
  std::atomic<int> accepted{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      if (registry.publish(PlainRuntime{i}).has_value()) ++accepted;
      EXPECT_TRUE(registry.lookup<PlainRuntime>().has_value());
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(accepted, 1);
}

}  // namespace
}  // namespace tamrel
