// Learning-task admission: the ordinary/exclusive matrix, releases that never go below zero or
// touch a poisoned registry, and the busy question the close handler asks.
#include "workload/learning_task_admission.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace tamrel {
namespace {

LearningTaskCounts counts_of(LearningTaskRegistry& registry) { return registry.counts().value(); }

std::string_view code_of(const Result<LearningTaskAdmission>& admission) {
  return admission ? std::string_view() : std::string_view(admission.error().code);
}

// Installs a library-session check for one test and removes it again.
class InstalledSessionCheck {
 public:
  explicit InstalledSessionCheck(LibrarySessionBusyCheck check)
      : previous_(install_library_session_busy_check(std::move(check))) {}
  ~InstalledSessionCheck() { install_library_session_busy_check(previous_); }

 private:
  LibrarySessionBusyCheck previous_;
};

TEST(LearningAdmission, OrdinaryAndExclusiveRequestsExcludeEachOther) {
  struct Case {
    const char* name;
    std::vector<AdmissionKind> held;
    AdmissionKind requested;
    std::string_view refusal;  // empty: admitted
  };
  using enum AdmissionKind;
  const std::vector<Case> cases = {
      {"ordinary on an idle registry", {}, ordinary, ""},
      {"exclusive on an idle registry", {}, exclusive, ""},
      {"ordinary beside ordinary", {ordinary, ordinary}, ordinary, ""},
      {"exclusive beside ordinary", {ordinary}, exclusive, "learning_maintenance_busy"},
      {"ordinary during maintenance", {exclusive}, ordinary, "learning_maintenance_busy"},
      {"exclusive during maintenance", {exclusive}, exclusive, "learning_maintenance_busy"},
  };
  for (const Case& c : cases) {
    const auto registry = LearningTaskRegistry::create();
    std::vector<LearningTaskAdmission> held;
    for (AdmissionKind kind : c.held) held.push_back(registry->admit(kind).value());
    const LearningTaskCounts before = counts_of(*registry);

    auto admission = registry->admit(c.requested);
    EXPECT_EQ(code_of(admission), c.refusal) << c.name;
    if (!admission) {
      EXPECT_EQ(counts_of(*registry), before) << c.name;
      // Once the holders are gone the same request is admitted.
      held.clear();
      EXPECT_TRUE(registry->admit(c.requested)) << c.name;
    }
  }
  EXPECT_EQ(LearningTaskRegistry::maintenance_busy().message,
            "Finish or cancel active document, collection, tutor, preparation, or device synchronization work "
            "before library maintenance; finish maintenance before starting another task.");
}

TEST(LearningAdmission, ReleasesReturnTheRegistryToIdle) {
  const auto registry = LearningTaskRegistry::create();
  InstalledSessionCheck idle_session([] { return false; });
  {
    auto first = registry->admit(AdmissionKind::ordinary).value();
    auto second = registry->admit(AdmissionKind::ordinary).value();
    EXPECT_EQ(counts_of(*registry), (LearningTaskCounts{2, false}));
    EXPECT_TRUE(registry->work_active());
    first.release();
    first.release();  // a second release of the same guard changes nothing
    EXPECT_EQ(counts_of(*registry), (LearningTaskCounts{1, false}));
    LearningTaskAdmission moved = std::move(second);
    EXPECT_EQ(counts_of(*registry), (LearningTaskCounts{1, false}));
  }
  EXPECT_EQ(counts_of(*registry), (LearningTaskCounts{0, false}));
  EXPECT_FALSE(registry->work_active());

  {
    auto maintenance = registry->admit(AdmissionKind::exclusive).value();
    EXPECT_EQ(counts_of(*registry), (LearningTaskCounts{1, true}));
  }
  EXPECT_EQ(counts_of(*registry), (LearningTaskCounts{0, false}));
}

TEST(LearningAdmission, PoisonedRegistryRefusesEverythingAndStaysBusy) {
  const auto registry = LearningTaskRegistry::create();
  InstalledSessionCheck idle_session([] { return false; });
  std::optional<LearningTaskAdmission> held = registry->admit(AdmissionKind::ordinary).value();
  registry->poison_for_testing();
  for (AdmissionKind kind : {AdmissionKind::ordinary, AdmissionKind::exclusive}) {
    auto refused = registry->admit(kind);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), CommandError("learning_task_registry_unavailable",
                                            "Task admission is unavailable. Restart tamrel before trying again."));
  }
  held.reset();  // a release against the poisoned registry changes nothing and does not fail
  EXPECT_TRUE(registry->work_active());
  EXPECT_EQ(registry->counts().error().code, "learning_task_registry_unavailable");
}

TEST(LearningAdmission, WithNothingAdmittedTheLibrarySessionDecides) {
  const auto registry = LearningTaskRegistry::create();
  // No check installed: the library is never busy.
  install_library_session_busy_check(nullptr);
  EXPECT_FALSE(registry->work_active());
  EXPECT_FALSE(library_session_busy());

  std::atomic<bool> session_busy{true};
  std::atomic<int> asked{0};
  InstalledSessionCheck session([&] {
    asked.fetch_add(1);
    return session_busy.load();
  });
  EXPECT_TRUE(registry->work_active());
  session_busy = false;
  EXPECT_FALSE(registry->work_active());
  EXPECT_EQ(asked.load(), 2);

  // With a task admitted the session is not asked.
  auto admitted = registry->admit(AdmissionKind::ordinary).value();
  EXPECT_TRUE(registry->work_active());
  EXPECT_EQ(asked.load(), 2);
}

TEST(LearningAdmission, ConcurrentAdmissionsAndReleasesBalance) {
  const auto registry = LearningTaskRegistry::create();
  constexpr int kThreads = 8;
  constexpr int kRounds = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        const AdmissionKind kind = (t == 0 && round % 10 == 0) ? AdmissionKind::exclusive : AdmissionKind::ordinary;
        auto admission = registry->admit(kind);
        if (admission && kind == AdmissionKind::exclusive) {
          // While maintenance is held nobody else is admitted.
          EXPECT_EQ(counts_of(*registry), (LearningTaskCounts{1, true}));
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counts_of(*registry), (LearningTaskCounts{0, false}));
}

}  // namespace
}  // namespace tamrel
