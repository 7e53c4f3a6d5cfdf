// The error records of the diagnostic commands, one named constructor per failure.
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/command_error.h"

namespace tamrel::diagnostic_error {

CommandError invalid_filter(std::string_view reason);
CommandError invalid_filter_expiry();
CommandError filter_timer_failed();
CommandError batch_too_many_events(std::size_t maximum_events);
CommandError batch_too_many_bytes(std::size_t maximum_bytes);
CommandError invalid_fields();
CommandError invalid_level();

}  // namespace tamrel::diagnostic_error
