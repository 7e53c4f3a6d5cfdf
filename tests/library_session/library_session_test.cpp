// The library session with real threads: a restore waits for the admitted commands and refuses
// new ones meanwhile; its end moves the generation on only when it activated a library; a
// failure after activation began leaves recovery required; the counters at their largest values;
// and a session damaged by a failure while its lock was held.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <thread>

#include "library_session/library_session.h"

namespace tamrel {
namespace {

constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

std::string code_of(const CommandError& error) { return error.code; }

TEST(LibrarySession, ARestoreReturnsOnlyAfterBothRunningCommandsEnded) {
  auto session = LibrarySessionState::create();
  std::promise<void> release_first;
  std::promise<void> release_second;
  std::promise<void> both_admitted_first;
  std::promise<void> both_admitted_second;
  const auto run_command = [&session](std::promise<void>& admitted, std::future<void> release) {
    auto admission = admit_library_command(session, 0);
    ASSERT_TRUE(admission.has_value());
    admitted.set_value();
    release.wait();
  };
  std::thread first(run_command, std::ref(both_admitted_first), release_first.get_future());
  std::thread second(run_command, std::ref(both_admitted_second), release_second.get_future());
  both_admitted_first.get_future().wait();
  both_admitted_second.get_future().wait();

  std::atomic<bool> restore_returned{false};
  std::thread restore([&] {
    auto admission = begin_library_restore_session(session, 0);
    ASSERT_TRUE(admission.has_value());
    restore_returned = true;
    EXPECT_EQ(finish_library_restore(*admission, true).value(), 1U);
  });
  while (!session->snapshot().restoring) std::this_thread::yield();

  // Commands arriving meanwhile are refused, whatever their lane.
  EXPECT_EQ(code_of(admit_library_command(session, 0).error()), "library_restore_in_progress");
  EXPECT_EQ(code_of(admit_current_library_command(session).error()), "library_restore_in_progress");
  EXPECT_EQ(code_of(begin_library_restore_session(session, 0).error()), "library_restore_in_progress");
  release_first.set_value();
  first.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(restore_returned);
  release_second.set_value();
  second.join();
  restore.join();
  EXPECT_TRUE(restore_returned);

  const LibrarySessionSnapshot after = library_session_snapshot(session).value();
  EXPECT_EQ(after.generation, 1U);
  EXPECT_EQ(after.in_flight, 0U);
  EXPECT_TRUE(after.ready());
  // A request prepared for the old library, or one without a generation, is now stale.
  EXPECT_EQ(code_of(admit_library_command(session, std::nullopt).error()), "library_generation_changed");
  EXPECT_TRUE(admit_library_command(session, 1).has_value());
  EXPECT_TRUE(admit_current_library_command(session).has_value());
}

TEST(LibrarySession, AFailedRestoreLeavesTheSessionOpenOrRequiringRecovery) {
  struct Case {
    const char* name;
    bool activation_started;
    bool finish;
    bool activated;
    std::uint64_t generation_after;
    bool recovery_required_after;
  };
  const Case cases[] = {
      {"fails before activation", false, false, false, 0, false},
      {"fails after activation began", true, false, false, 0, true},
      {"finishes without a new library", false, true, false, 0, false},
      {"finishes with a new library", true, true, true, 1, false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    auto session = LibrarySessionState::create();
    {
      auto admission = begin_library_restore_session(session, std::nullopt);
      ASSERT_TRUE(admission.has_value());
      if (each.activation_started) admission->mark_activation_started();
      if (each.finish) {
        ASSERT_TRUE(finish_library_restore(*admission, each.activated).has_value());
      }
    }
    const LibrarySessionSnapshot after = session->snapshot();
    EXPECT_EQ(after.generation, each.generation_after);
    EXPECT_FALSE(after.restoring);
    EXPECT_EQ(after.recovery_required, each.recovery_required_after);
    EXPECT_EQ(after.ready(), !each.recovery_required_after);
    const auto next = admit_library_command(session, each.generation_after);
    if (each.recovery_required_after) {
      EXPECT_EQ(code_of(next.error()), "library_recovery_required");
      EXPECT_EQ(code_of(begin_library_restore_session(session, 0).error()), "library_recovery_required");
    } else {
      EXPECT_TRUE(next.has_value());
    }
  }
}

TEST(LibrarySession, CountersAtTheirLargestValuesRefuseAndReleasesNeverGoBelowZero) {
  auto session = LibrarySessionState::create();
  {
    auto held = admit_library_command(session, 0);
    ASSERT_TRUE(held.has_value());
    session->set_counters_for_testing(0, 0);
  }
  EXPECT_EQ(session->snapshot().in_flight, 0U);
  EXPECT_FALSE(library_commands_in_flight(session));

  session->set_counters_for_testing(0, kLargest);
  EXPECT_TRUE(library_commands_in_flight(session));
  const auto refused = admit_library_command(session, 0);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message,
            "Library activation could not finish safely. Preserve the backup and recovery files and reopen Tamrel for "
            "recovery. No new library commands are admitted.");
  EXPECT_EQ(session->snapshot().in_flight, kLargest);

  session->set_counters_for_testing(kLargest, 0);
  {
    auto restore = begin_library_restore_session(session, kLargest);
    ASSERT_TRUE(restore.has_value());
    restore->mark_activation_started();
    EXPECT_EQ(code_of(finish_library_restore(*restore, true).error()), "library_recovery_required");
  }
  EXPECT_EQ(session->snapshot().generation, kLargest);
  EXPECT_TRUE(session->snapshot().recovery_required);
}

TEST(LibrarySession, ADamagedSessionRefusesEverythingAndCountsAsBusy) {
  auto session = LibrarySessionState::create();
  auto held = admit_library_command(session, 0);
  ASSERT_TRUE(held.has_value());
  session->damage_for_testing();
  EXPECT_EQ(code_of(admit_library_command(session, 0).error()), "library_recovery_required");
  EXPECT_EQ(code_of(admit_current_library_command(session).error()), "library_recovery_required");
  EXPECT_EQ(code_of(library_session_snapshot(session).error()), "library_recovery_required");
  EXPECT_EQ(code_of(begin_library_restore_session(session, 0).error()), "library_recovery_required");
  EXPECT_TRUE(library_commands_in_flight(session));
  held = Result<LibraryCommandAdmission>(std::unexpected(CommandError{}));  // releases: changes nothing
  EXPECT_EQ(session->snapshot().in_flight, 1U);
}

TEST(LibrarySession, AWaitingRestoreGivesUpWhenTheSessionIsDamaged) {
  auto session = LibrarySessionState::create();
  auto held = admit_library_command(session, 0);
  ASSERT_TRUE(held.has_value());
  auto restore = std::async(std::launch::async, [&] { return begin_library_restore_session(session, 0); });
  while (!session->snapshot().restoring) std::this_thread::yield();
  session->damage_for_testing();
  // The waiter is woken by the next release, which a damaged session ignores otherwise.
  held = Result<LibraryCommandAdmission>(std::unexpected(CommandError{}));
  auto outcome = restore.get();
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().code, "library_recovery_required");
  EXPECT_TRUE(session->snapshot().restoring);
}

}  // namespace
}  // namespace tamrel
