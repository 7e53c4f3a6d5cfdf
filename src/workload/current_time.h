// The clock readings of task control and settings moved to the platform runtime
// (platform/wall_clock.h); this header keeps their old names in `tamrel` for callers that still
// include it. New code includes platform/wall_clock.h.
#pragma once

#include "platform/wall_clock.h"

namespace tamrel {

using platform::current_unix_ms;
using platform::invalid_system_clock;

}  // namespace tamrel
