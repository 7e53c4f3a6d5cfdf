// Lines for the standard error stream: each line and its line feed go out in one write while a
// process-wide lock is held, so that lines of different threads never interleave. Any thread.
#pragma once

#include <string_view>

namespace tamrel {

void write_standard_error_line(std::string_view line);

}  // namespace tamrel
