#include "workload/current_time.h"

#include "platform/wall_clock.h"

namespace tamrel {

CommandError invalid_system_clock(std::string clock_text) {
  return CommandError("invalid_system_clock", std::move(clock_text));
}

Result<std::int64_t> current_unix_ms() {
  auto now = platform::platform_now_unix_ms();
  if (!now) return std::unexpected(invalid_system_clock(std::move(now.error())));
  return *now;
}

}  // namespace tamrel
