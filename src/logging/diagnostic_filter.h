// The diagnostic filter decides which events reach the log. Its text is a default level plus
// per-target levels, e.g. "warn,database=debug"; a target covers every target below it
// ("tamrel.ai" covers "tamrel.ai.gateway", not "tamrel.aifoo"). This header also owns target
// normalisation ("Database::Open" -> "tamrel.database.open"), which every event goes through.
//
// The parsing and normalising functions are pure. DiagnosticFilterStore holds the installed
// filter behind a reader-writer lock; any thread may use it. The free functions at the end act
// on the process log's store.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "base/poisonable_shared_mutex.h"
#include "logging/diagnostic_event.h"

namespace tamrel {

// A level as filters use it: `off` admits nothing, the others admit that level and all below.
enum class DiagnosticFilterLevel : std::uint8_t { off = 0, error = 1, warn = 2, info = 3, debug = 4, trace = 5 };

struct DiagnosticFilterEntry {
  std::string target;  // normalised
  DiagnosticFilterLevel level = DiagnosticFilterLevel::info;
  friend bool operator==(const DiagnosticFilterEntry&, const DiagnosticFilterEntry&) = default;
};

struct DiagnosticFilter {
  // The text as given, without its outer white space; "info" for the default filter.
  std::string text = "info";
  // Longest target first; equal lengths keep the order of the text.
  std::vector<DiagnosticFilterEntry> entries;
  DiagnosticFilterLevel default_level = DiagnosticFilterLevel::info;

  // Whether this filter admits `level` for the normalised `target`.
  [[nodiscard]] bool admits(DiagnosticLevel level, std::string_view target) const;

  friend bool operator==(const DiagnosticFilter&, const DiagnosticFilter&) = default;
};

inline constexpr std::size_t kMaximumDiagnosticTargetBytes = 128;
inline constexpr std::string_view kInvalidDiagnosticTarget = "Invalid diagnostic target.";
inline constexpr std::string_view kDiagnosticFilterLockUnavailable =
    "The diagnostic filter lock is unavailable.";

// Room for a normalised target and the prefix added in front of it.
using DiagnosticTargetBuffer = std::array<char, kMaximumDiagnosticTargetBytes + 8>;

// Trimmed, ASCII lower case, "::" turned into "."; written to `out` (room for 128 bytes) when the
// result is 1 to 128 bytes of a-z 0-9 . _ -, else nullopt. No prefix is added.
std::optional<std::string_view> lower_diagnostic_target_into(std::string_view text, char* out);

// The normalised target as a view into `buffer`, or nullopt when it is refused. The event path
// uses this form: it allocates nothing.
std::optional<std::string_view> normalize_diagnostic_target_into(std::string_view text,
                                                                 DiagnosticTargetBuffer& buffer);

// Trims, lower-cases ASCII, turns "::" into "." and puts "tamrel." in front unless the result
// is "tamrel" or starts with "tamrel."; refuses (with kInvalidDiagnosticTarget) an empty
// result, one over 128 bytes, or one with a character outside a-z 0-9 . _ -.
std::expected<std::string, std::string> normalize_diagnostic_target(std::string_view text);

// "off", "error", "warn"/"warning", "info", "debug", "trace", ignoring outer white space and
// ASCII case; nullopt for anything else.
std::optional<DiagnosticFilterLevel> parse_diagnostic_level(std::string_view text);

std::expected<DiagnosticFilter, std::string> parse_diagnostic_filter(std::string_view text);

// The installed filter. Until one is installed, and after a failure poisoned the lock, it
// behaves as the default filter (error, warn and info pass).
class DiagnosticFilterStore {
 public:
  [[nodiscard]] bool allows(DiagnosticLevel level, std::string_view target) const;
  // False when no target can admit `level`; answers without a lock, so callers can skip all
  // other work (even normalising the target) for the common refused event.
  [[nodiscard]] bool may_admit(DiagnosticLevel level) const {
    const std::uint8_t threshold = std::max(most_verbose_.load(std::memory_order_relaxed),
                                            static_cast<std::uint8_t>(DiagnosticFilterLevel::info));
    return static_cast<std::uint8_t>(level) <= threshold;
  }

  // The installed text; "info" when none is installed or the lock is poisoned.
  [[nodiscard]] std::string current_text() const;

  // Installs `filter` unless a filter is already installed (start-up: the first wins).
  void install_if_absent(DiagnosticFilter filter);

  // Parses `text` (before taking the lock) and installs it.
  std::expected<void, std::string> apply(std::string_view text);

  // Installs `filter` when `decide`, run while the write lock is held, answers true. Answers
  // whether it was installed, or kDiagnosticFilterLockUnavailable.
  template <class Decide>
  std::expected<bool, std::string> replace_if(DiagnosticFilter filter, Decide&& decide) {
    auto guard = state_.write();
    if (!guard) return std::unexpected(std::string(kDiagnosticFilterLockUnavailable));
    if (!decide()) return false;
    install_locked(**guard, std::move(filter));
    return true;
  }

  // Poisons the lock the way a failure inside an update would.
  void poison_for_testing();

 private:
  void install_locked(std::optional<DiagnosticFilter>& slot, DiagnosticFilter filter);

  PoisonableSharedMutex<std::optional<DiagnosticFilter>> state_;
  // The most verbose level that any part of the installed filter admits. An event more verbose
  // than this and than info (which a poisoned or empty store admits) is refused without taking
  // the lock: the common case of a debug event under the default filter costs one atomic load.
  std::atomic<std::uint8_t> most_verbose_{static_cast<std::uint8_t>(DiagnosticFilterLevel::info)};
};

// The process log's filter store (see DiagnosticLog).
bool diagnostic_filter_allows(DiagnosticLevel level, std::string_view target);
std::expected<void, std::string> apply_diagnostic_filter(std::string_view text);
std::string current_diagnostic_filter_text();

}  // namespace tamrel
