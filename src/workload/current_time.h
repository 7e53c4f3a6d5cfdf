// The wall-clock reading of task control and settings: the platform clock's current time in
// Unix milliseconds, or "invalid_system_clock" carrying the clock's own failure text as its
// message. Any thread.
#pragma once

#include <cstdint>
#include <string>

#include "base/command_error.h"

namespace tamrel {

// "invalid_system_clock" with `clock_text` as its message.
CommandError invalid_system_clock(std::string clock_text);

Result<std::int64_t> current_unix_ms();

}  // namespace tamrel
