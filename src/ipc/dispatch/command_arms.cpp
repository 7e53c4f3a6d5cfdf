#include "ipc/dispatch/command_arms.h"

namespace tamrel::arm_detail {

Result<void> take_own_admission(OwnAdmission kind, CommandHost& host, std::optional<std::uint64_t> generation,
                                HeldAdmission& held) {
  if (kind == OwnAdmission::ordinary) {
    auto admitted = admit_library_command(host.session, generation);
    if (!admitted) return std::unexpected(std::move(admitted.error()));
    held.command.emplace(std::move(*admitted));
  } else if (kind == OwnAdmission::restore_exclusive) {
    auto admitted = begin_library_restore_session(host.session, generation);
    if (!admitted) return std::unexpected(std::move(admitted.error()));
    held.restore.emplace(std::move(*admitted));
  }
  return {};
}

}  // namespace tamrel::arm_detail
