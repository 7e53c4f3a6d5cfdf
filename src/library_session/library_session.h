// The library session: the one process-wide record that makes replacing the library while the
// application runs safe. It numbers the active library with a generation, counts the library
// commands that have been admitted and not finished, and records whether a restore is running
// or a failed activation requires recovery. Every library command is admitted before it runs
// and releases its admission (LibraryCommandAdmission, RAII) when it ends; a restore takes the
// exclusive admission, which waits until no admitted command is left.
//
// Besides its fields the session has a damaged mark: an exception that leaves a scope holding
// the session's lock marks the session damaged for the rest of the process, after which every
// admission is refused with "library_recovery_required" and releases change nothing.
//
// Any thread may admit, release and read; the restore's wait blocks its caller.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "base/command_error.h"

namespace tamrel {

namespace library_session_errors {
// "library_recovery_required": the session is damaged or an activation failed half-way.
CommandError recovery_required();
// "library_generation_changed": the request was prepared for another library.
CommandError generation_changed();
// "library_restore_in_progress": a restore is running.
CommandError restore_in_progress();
}  // namespace library_session_errors

struct LibrarySessionSnapshot {
  std::uint64_t generation = 0;
  std::uint64_t in_flight = 0;
  bool restoring = false;
  bool recovery_required = false;
  bool damaged = false;

  // Neither a restore nor a required recovery holds the library.
  [[nodiscard]] bool ready() const { return !restoring && !recovery_required && !damaged; }
  friend bool operator==(const LibrarySessionSnapshot&, const LibrarySessionSnapshot&) = default;
};

class LibraryCommandAdmission;
class LibraryRestoreAdmission;

class LibrarySessionState : public std::enable_shared_from_this<LibrarySessionState> {
 public:
  // A fresh session: generation 0, nothing in flight, open. Tests make their own; the program
  // uses process().
  static std::shared_ptr<LibrarySessionState> create();
  // The process's session, created on first use.
  static const std::shared_ptr<LibrarySessionState>& process();

  LibrarySessionState(const LibrarySessionState&) = delete;
  LibrarySessionState& operator=(const LibrarySessionState&) = delete;

  [[nodiscard]] LibrarySessionSnapshot snapshot() const;

  // Fails the way an operation failing while it holds the session lock would: an exception
  // leaves a locked scope, which marks the session damaged. Tests only.
  void damage_for_testing();
  // Sets the two counters, so that tests reach their largest values. Tests only.
  void set_counters_for_testing(std::uint64_t generation, std::uint64_t in_flight);

 private:
  LibrarySessionState() = default;

  friend class LibraryCommandAdmission;
  friend class LibraryRestoreAdmission;
  friend Result<LibraryCommandAdmission> admit_library_command(const std::shared_ptr<LibrarySessionState>&,
                                                               std::optional<std::uint64_t>);
  friend Result<LibraryRestoreAdmission> begin_library_restore_session(
      const std::shared_ptr<LibrarySessionState>&, std::optional<std::uint64_t>);
  friend Result<std::uint64_t> finish_library_restore(LibraryRestoreAdmission&, bool);

  // The common refusals of both admissions, in their order; none when admission may go on.
  std::optional<CommandError> refusal(std::optional<std::uint64_t> expected_generation) const;
  void release_command();
  void release_unfinished_restore(bool activation_started);

  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::atomic<bool> damaged_{false};
  std::uint64_t generation_ = 0;
  std::uint64_t in_flight_ = 0;
  bool restoring_ = false;
  bool recovery_required_ = false;
};

// One admitted library command; dropping it gives its unit of the in-flight count back.
class LibraryCommandAdmission {
 public:
  LibraryCommandAdmission(LibraryCommandAdmission&& other) noexcept = default;
  LibraryCommandAdmission& operator=(LibraryCommandAdmission&& other) noexcept;
  LibraryCommandAdmission(const LibraryCommandAdmission&) = delete;
  LibraryCommandAdmission& operator=(const LibraryCommandAdmission&) = delete;
  ~LibraryCommandAdmission();

 private:
  friend Result<LibraryCommandAdmission> admit_library_command(const std::shared_ptr<LibrarySessionState>&,
                                                               std::optional<std::uint64_t>);
  explicit LibraryCommandAdmission(std::shared_ptr<LibrarySessionState> session) : session_(std::move(session)) {}

  std::shared_ptr<LibrarySessionState> session_;
};

// The restore's exclusive admission. Dropped unfinished, it ends the restore: the session opens
// again, or requires recovery when the restore had begun replacing the live library.
class LibraryRestoreAdmission {
 public:
  LibraryRestoreAdmission(LibraryRestoreAdmission&& other) noexcept = default;
  LibraryRestoreAdmission& operator=(LibraryRestoreAdmission&&) = delete;
  LibraryRestoreAdmission(const LibraryRestoreAdmission&) = delete;
  LibraryRestoreAdmission& operator=(const LibraryRestoreAdmission&) = delete;
  ~LibraryRestoreAdmission();

  // Called by the restore right after it replaced the live library connection.
  void mark_activation_started() { activation_started_ = true; }

 private:
  friend Result<LibraryRestoreAdmission> begin_library_restore_session(
      const std::shared_ptr<LibrarySessionState>&, std::optional<std::uint64_t>);
  friend Result<std::uint64_t> finish_library_restore(LibraryRestoreAdmission&, bool);
  explicit LibraryRestoreAdmission(std::shared_ptr<LibrarySessionState> session) : session_(std::move(session)) {}

  std::shared_ptr<LibrarySessionState> session_;
  bool activation_started_ = false;
  bool finished_ = false;
};

// Admits one library command for the library the caller expects (none counts as generation 0).
// Under the session lock, first match wins: damaged → "library_recovery_required"; another
// generation → "library_generation_changed"; recovery required → "library_recovery_required";
// a restore running → "library_restore_in_progress"; the count at its largest value →
// "library_recovery_required"; otherwise the count goes up by one. Never waits but for the lock.
Result<LibraryCommandAdmission> admit_library_command(const std::shared_ptr<LibrarySessionState>& session,
                                                      std::optional<std::uint64_t> expected_generation);

// The restore's exclusive admission: the first four checks of admit_library_command (a second
// restore is refused "library_restore_in_progress"), then marks the restore running and waits
// until no admitted command is left. From the mark on every admission is refused.
Result<LibraryRestoreAdmission> begin_library_restore_session(const std::shared_ptr<LibrarySessionState>& session,
                                                              std::optional<std::uint64_t> expected_generation);

// Ends a restore: `activated` moves the generation on by one. Answers the generation now active.
// A damaged session, or an activation with the generation at its largest value, answers
// "library_recovery_required" and leaves the admission unfinished.
Result<std::uint64_t> finish_library_restore(LibraryRestoreAdmission& admission, bool activated);

// Admits with the session's current generation, for internal work that carries no request
// generation (the asset scheme, the restore worker).
Result<LibraryCommandAdmission> admit_current_library_command(const std::shared_ptr<LibrarySessionState>& session);

// The session's fields; a damaged session answers "library_recovery_required".
Result<LibrarySessionSnapshot> library_session_snapshot(const std::shared_ptr<LibrarySessionState>& session);

// True while an admitted command has not finished, or when the session is damaged (the close
// guard then treats the library as busy).
bool library_commands_in_flight(const std::shared_ptr<LibrarySessionState>& session);

}  // namespace tamrel
