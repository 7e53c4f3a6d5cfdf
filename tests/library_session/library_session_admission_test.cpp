// The library session's admissions: the order of refusals, the in-flight count that admissions
// raise and release, the restore that waits for admitted commands, and the damaged mark.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "library_session/library_session.h"

namespace tamrel {
namespace {

using namespace std::chrono_literals;

std::string code_of_admission(const std::shared_ptr<LibrarySessionState>& session,
                              std::optional<std::uint64_t> generation) {
  auto admitted = admit_library_command(session, generation);
  return admitted ? "admitted" : admitted.error().code;
}

std::string code_of_restore(const std::shared_ptr<LibrarySessionState>& session,
                            std::optional<std::uint64_t> generation) {
  auto admitted = begin_library_restore_session(session, generation);
  return admitted ? "admitted" : admitted.error().code;
}

// A session whose generation moved on once: a restore that activated a new library.
std::shared_ptr<LibrarySessionState> session_after_one_activation() {
  auto session = LibrarySessionState::create();
  auto restore = begin_library_restore_session(session, 0);
  EXPECT_TRUE(restore.has_value());
  EXPECT_EQ(finish_library_restore(*restore, true), Result<std::uint64_t>(1));
  return session;
}

TEST(LibrarySessionAdmission, RefusesInTheFixedOrder) {
  struct Case {
    const char* name;
    std::shared_ptr<LibrarySessionState> session;
    std::optional<std::uint64_t> generation;
    std::string expected;
  };
  auto restoring = LibrarySessionState::create();
  auto held_restore = begin_library_restore_session(restoring, std::nullopt);
  ASSERT_TRUE(held_restore.has_value());

  auto recovering = LibrarySessionState::create();
  {
    auto restore = begin_library_restore_session(recovering, 0);
    ASSERT_TRUE(restore.has_value());
    restore->mark_activation_started();
  }
  auto damaged = LibrarySessionState::create();
  damaged->damage_for_testing();

  const Case cases[] = {
      {"open, no generation", LibrarySessionState::create(), std::nullopt, "admitted"},
      {"open, generation 0", LibrarySessionState::create(), 0, "admitted"},
      {"open, another generation", LibrarySessionState::create(), 1, "library_generation_changed"},
      {"after an activation, none counts as 0", session_after_one_activation(), std::nullopt,
       "library_generation_changed"},
      {"after an activation, the new generation", session_after_one_activation(), 1, "admitted"},
      {"restoring", restoring, std::nullopt, "library_restore_in_progress"},
      {"restoring, stale generation first", restoring, 5, "library_generation_changed"},
      {"recovery required", recovering, 0, "library_recovery_required"},
      {"recovery required, stale generation first", recovering, 3, "library_generation_changed"},
      {"damaged wins over everything", damaged, 9, "library_recovery_required"},
  };
  for (const Case& c : cases) EXPECT_EQ(code_of_admission(c.session, c.generation), c.expected) << c.name;

  const auto refused = admit_library_command(restoring, std::nullopt);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message,
            "The library is being restored. Wait for restoration to finish before making changes.");
}

TEST(LibrarySessionAdmission, AdmissionsCountWhileHeldAndNeverGoBelowZero) {
  auto session = LibrarySessionState::create();
  {
    auto first = admit_library_command(session, std::nullopt);
    auto second = admit_library_command(session, 0);
    ASSERT_TRUE(first.has_value() && second.has_value());
    EXPECT_EQ(session->snapshot().in_flight, 2u);
    LibraryCommandAdmission moved = std::move(*first);
    EXPECT_EQ(session->snapshot().in_flight, 2u);
  }
  EXPECT_EQ(session->snapshot().in_flight, 0u);
  EXPECT_TRUE(session->snapshot().ready());
}

TEST(LibrarySessionAdmission, RestoreWaitsForAdmittedCommandsAndRefusesNewOnes) {
  auto session = LibrarySessionState::create();
  auto first = admit_library_command(session, 0);
  auto second = admit_library_command(session, 0);
  ASSERT_TRUE(first.has_value() && second.has_value());

  std::atomic<bool> restore_admitted{false};
  auto restore = std::async(std::launch::async, [&] {
    auto admitted = begin_library_restore_session(session, 0);
    restore_admitted = true;
    return admitted;
  });
  while (!session->snapshot().restoring) std::this_thread::yield();
  EXPECT_EQ(code_of_admission(session, 0), "library_restore_in_progress");
  EXPECT_EQ(code_of_admission(session, std::nullopt), "library_restore_in_progress");

  { LibraryCommandAdmission released = std::move(*first); }
  EXPECT_EQ(restore.wait_for(20ms), std::future_status::timeout);
  EXPECT_FALSE(restore_admitted.load());
  { LibraryCommandAdmission released = std::move(*second); }
  auto admission = restore.get();
  ASSERT_TRUE(admission.has_value());
  EXPECT_EQ(code_of_restore(session, 0), "library_restore_in_progress");

  EXPECT_EQ(finish_library_restore(*admission, false), Result<std::uint64_t>(0));
  EXPECT_EQ(code_of_admission(session, 0), "admitted");
}

TEST(LibrarySessionAdmission, AnUnfinishedRestoreOpensOrRequiresRecovery) {
  auto before_activation = LibrarySessionState::create();
  { auto restore = begin_library_restore_session(before_activation, 0); }
  EXPECT_EQ(before_activation->snapshot(), (LibrarySessionSnapshot{}));

  auto after_activation = LibrarySessionState::create();
  {
    auto restore = begin_library_restore_session(after_activation, 0);
    ASSERT_TRUE(restore.has_value());
    restore->mark_activation_started();
  }
  const LibrarySessionSnapshot snapshot = after_activation->snapshot();
  EXPECT_TRUE(snapshot.recovery_required);
  EXPECT_FALSE(snapshot.restoring);
  EXPECT_FALSE(snapshot.ready());
  EXPECT_EQ(code_of_restore(after_activation, 0), "library_recovery_required");
}

TEST(LibrarySessionAdmission, ADamagedSessionAdmitsNothingAndReleasesChangeNothing) {
  auto session = LibrarySessionState::create();
  auto held = admit_library_command(session, 0);
  ASSERT_TRUE(held.has_value());
  session->damage_for_testing();
  EXPECT_TRUE(session->snapshot().damaged);
  EXPECT_EQ(code_of_admission(session, 0), "library_recovery_required");
  EXPECT_EQ(code_of_restore(session, 0), "library_recovery_required");
  { LibraryCommandAdmission released = std::move(*held); }
  EXPECT_EQ(session->snapshot().in_flight, 1u);
}

}  // namespace
}  // namespace tamrel
