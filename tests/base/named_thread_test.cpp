// Thread names: the OS keeps a 15-byte cut at a character boundary, the log keeps the full name.
#include <gtest/gtest.h>

#include <pthread.h>

#include <string>

#include "base/named_thread.h"

namespace tamrel {
namespace {

std::string os_name_of_current_thread() {
  char name[64] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

TEST(NamedThread, CutsTheOsNameAtFifteenBytesOnACharacterBoundary) {
  const struct {
    std::string full;
    std::string os;
  } cases[] = {
      {"main", "main"},
      {"tamrel-native-c", "tamrel-native-c"},
      {"tamrel-diagnostics", "tamrel-diagnost"},
      {"tamrel-diagnostic-filter-expiry", "tamrel-diagnost"},
      {"abcdefghijklmn\u20ac", "abcdefghijklmn"},  // the euro sign would straddle byte 15
  };
  for (const auto& c : cases) EXPECT_EQ(os_thread_name(c.full), c.os) << c.full;
}

TEST(NamedThread, StartedThreadKnowsItsFullNameAndTheOsTheCutOne) {
  std::string full;
  std::string os;
  auto thread = start_named_thread("tamrel-diagnostic-filter-expiry", [&] {
    full = current_thread_name();
    os = os_name_of_current_thread();
  });
  ASSERT_TRUE(thread.has_value()) << thread.error();
  thread->join();
  EXPECT_EQ(full, "tamrel-diagnostic-filter-expiry");
  EXPECT_EQ(os, "tamrel-diagnost");

  std::string unnamed = "not read";
  std::thread plain([&] { unnamed = current_thread_name(); });
  plain.join();
  EXPECT_EQ(unnamed, "");
}

}  // namespace
}  // namespace tamrel
