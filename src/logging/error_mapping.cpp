#include "logging/error_mapping.h"

#include "base/json/decode_error.h"
#include "logging/diagnostic_event.h"

namespace tamrel {

CommandError json_error_to_app_error(const json::JsonDecodeError& error) {
  json::Object fields;
  fields.append_unchecked("serializationError", error.message());
  emit_diagnostic_event(DiagnosticLevel::error, "serialization", "serialization_failed",
                        "Structured application data could not be encoded or decoded.",
                        json::Value(std::move(fields)));
  // Every serialisation failure answers with this sentence; callers rely on it.
  return {"serialization_error", "The card content could not be read or saved."};
}

CommandError map_file_error(const std::error_code& error) {
  json::Object fields;
  fields.append_unchecked("ioError", error.message());
  emit_diagnostic_event(DiagnosticLevel::error, "filesystem.operation", "file_operation_failed",
                        "A local file operation failed.", json::Value(std::move(fields)));
  return {"file_error", "The file operation failed. See the tamrel diagnostic log for details."};
}

}  // namespace tamrel
