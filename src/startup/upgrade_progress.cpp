#include "startup/upgrade_progress.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "logging/diagnostic_event.h"
#include "startup/window_settings.h"

namespace tamrel {
namespace {

// Applies `next` to the latest snapshot under the slot's lock and sends what it answers once the
// lock is released. `next` answers none to leave the slot as it is.
void update_and_send(Shell& shell,
                     const std::function<std::optional<UpgradeProgressSnapshot>(
                         const std::optional<UpgradeProgressSnapshot>&)>& next) {
  auto slot = shell.managed_state().lookup<UpgradeProgressSlot>();
  if (!slot) return;
  std::optional<UpgradeProgressSnapshot> sent;
  {
    auto latest = (*slot)->latest().lock();
    if (!latest) return;
    sent = next(**latest);
    if (!sent) return;
    **latest = *sent;
  }
  (void)shell.emit_event(kUpgradeProgressEvent, json::encode(*sent));
}

std::uint32_t next_sequence(const std::optional<UpgradeProgressSnapshot>& latest) {
  if (!latest) return 1;
  return latest->sequence == std::numeric_limits<std::uint32_t>::max() ? latest->sequence : latest->sequence + 1;
}

}  // namespace

void emit_library_upgrade_progress(Shell& shell, std::string_view text) {
  if (shell.has_window(kMainWindowLabel)) {
    (void)shell.set_window_title(kMainWindowLabel, "Tamrel — " + std::string(text));
  }
  send_upgrade_progress_event(shell, text, false);
  emit_diagnostic_event(DiagnosticLevel::info, "library.upgrade", "library_upgrade_progress", text, json::Value(json::Object{}));
}

void send_upgrade_progress_event(Shell& shell, std::string_view text, bool final) {
  update_and_send(shell, [&](const std::optional<UpgradeProgressSnapshot>& latest) {
    UpgradeProgressSnapshot next{.sequence = next_sequence(latest),
                                 .message = std::string(text),
                                 .completed = final,
                                 .permille = latest ? latest->permille : std::nullopt};
    if (final) next.permille = 1000;
    return std::optional(next);
  });
}

void send_upgrade_permille_event(Shell& shell, std::uint32_t permille) {
  update_and_send(shell, [&](const std::optional<UpgradeProgressSnapshot>& latest) -> std::optional<UpgradeProgressSnapshot> {
    if (!latest) return std::nullopt;
    UpgradeProgressSnapshot next = *latest;
    next.sequence = next_sequence(latest);
    next.permille = static_cast<std::uint16_t>(std::min<std::uint32_t>(permille, 1000));
    return next;
  });
}

void replay_upgrade_progress(Shell& shell) {
  auto slot = shell.managed_state().lookup<UpgradeProgressSlot>();
  if (!slot) return;
  std::optional<UpgradeProgressSnapshot> latest;
  {
    auto guard = (*slot)->latest().lock();
    if (!guard) return;
    latest = **guard;
  }
  if (latest) (void)shell.emit_event(kUpgradeProgressEvent, json::encode(*latest));
}

}  // namespace tamrel
