// The record both programs write when SIGTERM, SIGINT or SIGHUP asks them to end, before they
// leave through their normal exit path. Any thread; the programs call it from their main thread.
#pragma once

#include <string_view>

namespace tamrel {

// "SIGTERM", "SIGINT", "SIGHUP", or "other".
std::string_view termination_signal_name(int signal_number);

// Logs "termination_signal_received" (info) with the signal's name.
void log_termination_signal(int signal_number);

}  // namespace tamrel
