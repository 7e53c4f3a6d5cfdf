// The lifecycle record on the wire: member order, phase texts, round trip.
#include "platform/lifecycle.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

TEST(LifecycleRecord, WritesItsMembersInOrderWithThePhaseText) {
  const std::pair<LifecyclePhase, const char*> phases[] = {
      {LifecyclePhase::Starting, "starting"},
      {LifecyclePhase::Foreground, "foreground"},
      {LifecyclePhase::Background, "background"},
      {LifecyclePhase::Suspending, "suspending"},
      {LifecyclePhase::Resuming, "resuming"},
      {LifecyclePhase::TerminationRequested, "termination_requested"},
      {LifecyclePhase::Terminating, "terminating"},
  };
  std::uint64_t sequence = 0;
  for (const auto& [phase, text] : phases) {
    const LifecycleRecord record{1, ++sequence, phase, 1'700'000'000'123};
    const std::string encoded = json::encode(record);
    EXPECT_EQ(encoded, std::string(R"({"schemaVersion":1,"sequence":)") + std::to_string(sequence) +
                           R"(,"phase":")" + text + R"(","observedAtUtcMillis":1700000000123})");
    EXPECT_EQ(json::decode_text<LifecycleRecord>(encoded).value(), record);
  }
  EXPECT_EQ(json::encode(LifecycleRecord{}),
            R"({"schemaVersion":1,"sequence":0,"phase":"starting","observedAtUtcMillis":0})");
  EXPECT_FALSE(json::decode_text<LifecycleRecord>(
                   R"({"schemaVersion":1,"sequence":1,"phase":"Foreground","observedAtUtcMillis":0})")
                   .has_value());
}

}  // namespace
}  // namespace tamrel
