// SessionStatus: the state of the current library session (`NativeLibrarySession` on the wire),
// the answer of `get_library_session`, which the front end reads at start and whenever it must
// know whether the library accepts work.
//
// JSON: the five members below in this order, always written; `lastRestore` is null when the
// session completed no live restore. Plain data; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/codec.h"
#include "startup/live_restore_result.h"

namespace tamrel {

struct SessionStatus {
  std::uint64_t generation = 0;  // the value commands carry as `libraryGeneration`
  bool ready = false;
  bool restoring = false;
  bool recovery_required = false;
  std::optional<LiveRestoreResult> last_restore;

  friend bool operator==(const SessionStatus&, const SessionStatus&) = default;
};

constexpr auto describe_json(json::For<SessionStatus>) {
  using S = SessionStatus;
  return json::record<S>("SessionStatus", json::required("generation", &S::generation),
                         json::required("ready", &S::ready), json::required("restoring", &S::restoring),
                         json::required("recoveryRequired", &S::recovery_required),
                         json::optional("lastRestore", &S::last_restore));
}


}  // namespace tamrel
