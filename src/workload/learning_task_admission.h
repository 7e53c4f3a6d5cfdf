// Learning-task admission: the one process-wide count of long learning tasks (document
// generation, knowledge preparation, course writing, image-set and study-target work, device
// synchronisation) and the maintenance flag of the library work that must run alone (backup,
// restore, clearing the semantic index, tutor memory changes, conversation deletion).
//
// An ordinary admission takes one slot beside others; an exclusive one is granted only when no
// other task holds a slot, and while it is held nothing else is admitted. Admission never waits:
// it is granted or refused at once. The guard (LearningTaskAdmission) returns its slot when it is
// dropped or released, on whatever thread that happens; a release never fails.
//
// The registry's lock is held only for a check and an update. After a failure inside it (a
// "poisoned" lock) every admission is refused with "learning_task_registry_unavailable", releases
// change nothing, and learning_work_active answers true for the rest of the process, so a close
// request always asks the learner.
//
// Everything here may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/command_error.h"
#include "base/poisonable_mutex.h"

namespace tamrel {

enum class AdmissionKind : std::uint8_t { ordinary, exclusive };

class LearningTaskRegistry;

// One admitted task's slot. Move-only; the slot returns when the guard goes.
class LearningTaskAdmission {
 public:
  LearningTaskAdmission(LearningTaskAdmission&& other) noexcept;
  LearningTaskAdmission& operator=(LearningTaskAdmission&& other) noexcept;
  LearningTaskAdmission(const LearningTaskAdmission&) = delete;
  LearningTaskAdmission& operator=(const LearningTaskAdmission&) = delete;
  ~LearningTaskAdmission();

  // Returns the slot now; later calls and the destructor do nothing more.
  void release() noexcept;

  [[nodiscard]] AdmissionKind kind() const { return kind_; }

 private:
  friend class LearningTaskRegistry;
  LearningTaskAdmission(std::shared_ptr<LearningTaskRegistry> registry, AdmissionKind kind)
      : registry_(std::move(registry)), kind_(kind) {}

  std::shared_ptr<LearningTaskRegistry> registry_;  // null once released or moved from
  AdmissionKind kind_;
};

// What the registry holds, as a test or a diagnostic reads it.
struct LearningTaskCounts {
  std::uint64_t active = 0;  // admitted tasks, ordinary and exclusive alike
  bool maintenance = false;  // an exclusive admission is held
  friend bool operator==(const LearningTaskCounts&, const LearningTaskCounts&) = default;
};

class LearningTaskRegistry : public std::enable_shared_from_this<LearningTaskRegistry> {
 public:
  // A registry of its own (tests); the application uses process_learning_task_registry().
  static std::shared_ptr<LearningTaskRegistry> create();

  LearningTaskRegistry(const LearningTaskRegistry&) = delete;
  LearningTaskRegistry& operator=(const LearningTaskRegistry&) = delete;

  Result<LearningTaskAdmission> admit(AdmissionKind kind);

  // True when the lock is poisoned or a task is admitted; otherwise the library session's own
  // in-flight check decides (library_session_busy).
  [[nodiscard]] bool work_active();

  // The current counts, or the "unavailable" error when the lock is poisoned.
  Result<LearningTaskCounts> counts();

  // Leaves the lock poisoned, as a holder that failed midway would (tests of the unavailable
  // paths).
  void poison_for_testing();

  static CommandError registry_unavailable();
  static CommandError maintenance_busy();

 private:
  friend class LearningTaskAdmission;
  LearningTaskRegistry() = default;
  void release(AdmissionKind kind) noexcept;

  PoisonableMutex<LearningTaskCounts> counts_;
};

// The process's registry, created on first use and kept until the process ends.
const std::shared_ptr<LearningTaskRegistry>& process_learning_task_registry();

// Admission and the busy question against the process's registry.
Result<LearningTaskAdmission> admit_learning_task(AdmissionKind kind);
bool learning_work_active();

// The library session's in-flight check: true while its lock is poisoned or library commands it
// admitted are still running. Start-up installs it once the library session exists; until then
// (and in tests that install none) the library is never busy. Installing answers the previous
// check.
using LibrarySessionBusyCheck = std::function<bool()>;
LibrarySessionBusyCheck install_library_session_busy_check(LibrarySessionBusyCheck check);
bool library_session_busy();

}  // namespace tamrel
