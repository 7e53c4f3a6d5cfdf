#include "library_session/library_session.h"

#include <limits>
#include <stdexcept>
#include <utility>

#include "base/poisonable_mutex.h"

namespace tamrel {

namespace library_session_errors {

CommandError recovery_required() {
  return {"library_recovery_required",
          "Library activation could not finish safely. Preserve the backup and recovery files and reopen "
          "Tamrel for recovery. No new library commands are admitted."};
}

CommandError generation_changed() {
  return {"library_generation_changed",
          "The active library changed. Refresh this view; the old request was not executed."};
}

CommandError restore_in_progress() {
  return {"library_restore_in_progress",
          "The library is being restored. Wait for restoration to finish before making changes."};
}

}  // namespace library_session_errors

std::shared_ptr<LibrarySessionState> LibrarySessionState::create() {
  return std::shared_ptr<LibrarySessionState>(new LibrarySessionState());
}

const std::shared_ptr<LibrarySessionState>& LibrarySessionState::process() {
  static const std::shared_ptr<LibrarySessionState> session = create();
  return session;
}

LibrarySessionSnapshot LibrarySessionState::snapshot() const {
  std::lock_guard lock(mutex_);
  return {generation_, in_flight_, restoring_, recovery_required_, damaged_.load(std::memory_order_acquire)};
}

void LibrarySessionState::damage_for_testing() {
  try {
    std::lock_guard lock(mutex_);
    PoisonOnUnwind watch(damaged_);
    throw std::runtime_error("a failure while the library session lock is held");
  } catch (const std::runtime_error&) {
    // The mark is what the test wants; the failure itself is over.
  }
}

void LibrarySessionState::set_counters_for_testing(std::uint64_t generation, std::uint64_t in_flight) {
  std::lock_guard lock(mutex_);
  generation_ = generation;
  in_flight_ = in_flight;
}

std::optional<CommandError> LibrarySessionState::refusal(std::optional<std::uint64_t> expected_generation) const {
  if (damaged_.load(std::memory_order_acquire)) return library_session_errors::recovery_required();
  if (expected_generation.value_or(0) != generation_) return library_session_errors::generation_changed();
  if (recovery_required_) return library_session_errors::recovery_required();
  if (restoring_) return library_session_errors::restore_in_progress();
  return std::nullopt;
}

void LibrarySessionState::release_command() {
  std::lock_guard lock(mutex_);
  PoisonOnUnwind watch(damaged_);
  if (damaged_.load(std::memory_order_acquire)) {
    // A restore still waiting must learn that the session is damaged, or it would wait forever.
    released_.notify_all();
    return;
  }
  const std::uint64_t before = in_flight_;
  if (before > 0) --in_flight_;
  if (before <= 1) released_.notify_all();
}

void LibrarySessionState::release_unfinished_restore(bool activation_started) {
  std::lock_guard lock(mutex_);
  PoisonOnUnwind watch(damaged_);
  if (damaged_.load(std::memory_order_acquire)) return;
  restoring_ = false;
  if (activation_started) recovery_required_ = true;
}

Result<LibraryCommandAdmission> admit_library_command(const std::shared_ptr<LibrarySessionState>& session,
                                                      std::optional<std::uint64_t> expected_generation) {
  std::lock_guard lock(session->mutex_);
  PoisonOnUnwind watch(session->damaged_);
  if (auto refused = session->refusal(expected_generation)) return std::unexpected(std::move(*refused));
  if (session->in_flight_ == std::numeric_limits<std::uint64_t>::max()) {
    return std::unexpected(library_session_errors::recovery_required());
  }
  ++session->in_flight_;
  return LibraryCommandAdmission(session);
}

Result<LibraryRestoreAdmission> begin_library_restore_session(const std::shared_ptr<LibrarySessionState>& session,
                                                              std::optional<std::uint64_t> expected_generation) {
  std::unique_lock lock(session->mutex_);
  PoisonOnUnwind watch(session->damaged_);
  if (auto refused = session->refusal(expected_generation)) return std::unexpected(std::move(*refused));
  session->restoring_ = true;
  session->released_.wait(lock, [&] {
    return session->in_flight_ == 0 || session->damaged_.load(std::memory_order_acquire);
  });
  // The mark stays set when the wait gives up: the damaged session admits nothing anyway.
  if (session->damaged_.load(std::memory_order_acquire)) {
    return std::unexpected(library_session_errors::recovery_required());
  }
  return LibraryRestoreAdmission(session);
}

Result<std::uint64_t> finish_library_restore(LibraryRestoreAdmission& admission, bool activated) {
  LibrarySessionState& session = *admission.session_;
  std::lock_guard lock(session.mutex_);
  PoisonOnUnwind watch(session.damaged_);
  if (session.damaged_.load(std::memory_order_acquire)) {
    return std::unexpected(library_session_errors::recovery_required());
  }
  if (activated) {
    if (session.generation_ == std::numeric_limits<std::uint64_t>::max()) {
      return std::unexpected(library_session_errors::recovery_required());
    }
    ++session.generation_;
  }
  session.restoring_ = false;
  session.recovery_required_ = false;
  admission.finished_ = true;
  return session.generation_;
}

Result<LibraryCommandAdmission> admit_current_library_command(const std::shared_ptr<LibrarySessionState>& session) {
  auto current = library_session_snapshot(session);
  if (!current) return std::unexpected(std::move(current.error()));
  return admit_library_command(session, current->generation);
}

Result<LibrarySessionSnapshot> library_session_snapshot(const std::shared_ptr<LibrarySessionState>& session) {
  LibrarySessionSnapshot current = session->snapshot();
  if (current.damaged) return std::unexpected(library_session_errors::recovery_required());
  return current;
}

bool library_commands_in_flight(const std::shared_ptr<LibrarySessionState>& session) {
  const LibrarySessionSnapshot current = session->snapshot();
  return current.damaged || current.in_flight != 0;
}

LibraryCommandAdmission& LibraryCommandAdmission::operator=(LibraryCommandAdmission&& other) noexcept {
  if (this != &other) {
    if (session_) session_->release_command();
    session_ = std::move(other.session_);
  }
  return *this;
}

LibraryCommandAdmission::~LibraryCommandAdmission() {
  if (session_) session_->release_command();
}

LibraryRestoreAdmission::~LibraryRestoreAdmission() {
  if (session_ && !finished_) session_->release_unfinished_restore(activation_started_);
}

}  // namespace tamrel
