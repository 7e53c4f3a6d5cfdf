// The latest progress of a library upgrade or of its recovery, as the front end sees it: a
// numbered snapshot kept as managed state (the progress slot), updated by each step report and
// sent as "tamrel-library-upgrade-progress". A front end that loads late asks again with
// "tamrel-library-upgrade-progress-request" and gets the latest snapshot, unchanged.
//
// install_upgrade_progress_replay (upgrade_dialog.h) publishes the empty slot and listens for
// the request once. Every function here does nothing when no slot is published, and skips its
// update or replay when the slot's lock was left damaged; none fails towards its caller.
// Any thread; the event is sent after the slot's lock is released.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/codec.h"
#include "base/poisonable_mutex.h"
#include "platform/shell.h"

namespace tamrel {

struct UpgradeProgressSnapshot {
  std::uint32_t sequence = 0;
  std::string message;
  bool completed = false;
  std::optional<std::uint16_t> permille;
  friend bool operator==(const UpgradeProgressSnapshot&, const UpgradeProgressSnapshot&) = default;
};

constexpr auto describe_json(json::For<UpgradeProgressSnapshot>) {
  return json::record<UpgradeProgressSnapshot>(
      "UpgradeProgressSnapshot", json::required("sequence", &UpgradeProgressSnapshot::sequence),
      json::required("message", &UpgradeProgressSnapshot::message),
      json::required("completed", &UpgradeProgressSnapshot::completed),
      json::optional("permille", &UpgradeProgressSnapshot::permille));
}

inline constexpr std::string_view kUpgradeProgressEvent = "tamrel-library-upgrade-progress";
inline constexpr std::string_view kUpgradeProgressRequestEvent = "tamrel-library-upgrade-progress-request";

// The managed state: the latest snapshot, none before the first report.
class UpgradeProgressSlot {
 public:
  static constexpr std::string_view kManagedStateKind = "UpgradeProgressSlot";

  PoisonableMutex<std::optional<UpgradeProgressSnapshot>>& latest() { return latest_; }

 private:
  PoisonableMutex<std::optional<UpgradeProgressSnapshot>> latest_;
};

// Sets the main window's title to "Tamrel — " + text (when it exists), reports the text as the
// next snapshot and logs it (info, "library.upgrade", "library_upgrade_progress").
void emit_library_upgrade_progress(Shell& shell, std::string_view text);

// The next snapshot with `text`: the sequence one higher (1 for the first, saturating), the
// per-mille kept, or, when `final`, 1000 and completed.
void send_upgrade_progress_event(Shell& shell, std::string_view text, bool final);

// The next snapshot with the per-mille value (capped at 1000); nothing before the first text.
void send_upgrade_permille_event(Shell& shell, std::uint32_t permille);

// Sends the latest snapshot again, unchanged; nothing when there is none.
void replay_upgrade_progress(Shell& shell);

}  // namespace tamrel
