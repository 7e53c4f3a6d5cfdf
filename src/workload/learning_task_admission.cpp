#include "workload/learning_task_admission.h"

#include <limits>
#include <mutex>
#include <utility>

namespace tamrel {

LearningTaskAdmission::LearningTaskAdmission(LearningTaskAdmission&& other) noexcept
    : registry_(std::move(other.registry_)), kind_(other.kind_) {}

LearningTaskAdmission& LearningTaskAdmission::operator=(LearningTaskAdmission&& other) noexcept {
  if (this != &other) {
    release();
    registry_ = std::move(other.registry_);
    kind_ = other.kind_;
  }
  return *this;
}

LearningTaskAdmission::~LearningTaskAdmission() { release(); }

void LearningTaskAdmission::release() noexcept {
  if (auto registry = std::exchange(registry_, nullptr)) registry->release(kind_);
}

std::shared_ptr<LearningTaskRegistry> LearningTaskRegistry::create() {
  return std::shared_ptr<LearningTaskRegistry>(new LearningTaskRegistry());
}

CommandError LearningTaskRegistry::registry_unavailable() {
  return {"learning_task_registry_unavailable",
          "Task admission is unavailable. Restart tamrel before trying again."};
}

CommandError LearningTaskRegistry::maintenance_busy() {
  return {"learning_maintenance_busy",
          "Finish or cancel active document, collection, tutor, preparation, or device "
          "synchronization work before library maintenance; finish maintenance before starting "
          "another task."};
}

Result<LearningTaskAdmission> LearningTaskRegistry::admit(AdmissionKind kind) {
  auto counts = counts_.lock();
  if (!counts) return std::unexpected(registry_unavailable());
  if ((*counts)->maintenance) return std::unexpected(maintenance_busy());
  if (kind == AdmissionKind::exclusive && (*counts)->active > 0) {
    return std::unexpected(maintenance_busy());
  }
  if ((*counts)->active == std::numeric_limits<std::uint64_t>::max()) {
    return std::unexpected(registry_unavailable());
  }
  (*counts)->active += 1;
  (*counts)->maintenance = kind == AdmissionKind::exclusive;
  return LearningTaskAdmission(shared_from_this(), kind);
}

void LearningTaskRegistry::release(AdmissionKind kind) noexcept {
  auto counts = counts_.lock();
  if (!counts) return;
  if ((*counts)->active > 0) (*counts)->active -= 1;
  if (kind == AdmissionKind::exclusive) (*counts)->maintenance = false;
}

bool LearningTaskRegistry::work_active() {
  {
    auto counts = counts_.lock();
    if (!counts || (*counts)->active > 0) return true;
  }
  // Asked after the registry's lock is released: the two locks are never held together.
  return library_session_busy();
}

Result<LearningTaskCounts> LearningTaskRegistry::counts() {
  auto counts = counts_.lock();
  if (!counts) return std::unexpected(registry_unavailable());
  return **counts;
}

void LearningTaskRegistry::poison_for_testing() { counts_.poison_for_testing(); }

const std::shared_ptr<LearningTaskRegistry>& process_learning_task_registry() {
  // Never destroyed: guards on detached threads may still release into it while the process
  // exits.
  static const auto* const registry = new std::shared_ptr<LearningTaskRegistry>(LearningTaskRegistry::create());
  return *registry;
}

Result<LearningTaskAdmission> admit_learning_task(AdmissionKind kind) {
  return process_learning_task_registry()->admit(kind);
}

bool learning_work_active() { return process_learning_task_registry()->work_active(); }

namespace {

std::mutex& busy_check_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<const LibrarySessionBusyCheck>& installed_busy_check() {
  static std::shared_ptr<const LibrarySessionBusyCheck> check;
  return check;
}

}  // namespace

LibrarySessionBusyCheck install_library_session_busy_check(LibrarySessionBusyCheck check) {
  auto replacement = check ? std::make_shared<const LibrarySessionBusyCheck>(std::move(check)) : nullptr;
  std::lock_guard lock(busy_check_mutex());
  auto previous = std::exchange(installed_busy_check(), std::move(replacement));
  return previous ? *previous : LibrarySessionBusyCheck{};
}

bool library_session_busy() {
  std::shared_ptr<const LibrarySessionBusyCheck> check;
  {
    std::lock_guard lock(busy_check_mutex());
    check = installed_busy_check();
  }
  return check ? (*check)() : false;
}

}  // namespace tamrel
