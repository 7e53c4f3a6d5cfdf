#include "logging/diagnostic_errors.h"

#include <fmt/format.h>

namespace tamrel::diagnostic_error {

CommandError invalid_filter(std::string_view reason) {
  return {"invalid_diagnostic_filter", fmt::format("The diagnostic filter is invalid: {}", reason)};
}

CommandError invalid_filter_expiry() {
  return {"invalid_diagnostic_filter_expiry",
          "Temporary diagnostic filters must last between one minute and one hour."};
}

CommandError filter_timer_failed() {
  return {"diagnostic_filter_timer_failed", "The temporary diagnostic filter could not be scheduled."};
}

CommandError batch_too_many_events(std::size_t maximum_events) {
  return {"diagnostic_batch_too_large",
          fmt::format("A diagnostic batch can contain at most {} events.", maximum_events)};
}

CommandError batch_too_many_bytes(std::size_t maximum_bytes) {
  return {"diagnostic_batch_too_large",
          fmt::format("A diagnostic batch can contain at most {} encoded bytes.", maximum_bytes)};
}

CommandError invalid_fields() {
  return {"invalid_diagnostic_fields", "Diagnostic event fields must be a JSON object."};
}

CommandError invalid_level() {
  return {"invalid_diagnostic_level", "Diagnostic events must use error, warn, info, debug, or trace."};
}

}  // namespace tamrel::diagnostic_error
