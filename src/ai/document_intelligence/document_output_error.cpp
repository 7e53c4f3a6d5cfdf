#include "ai/document_intelligence/document_output_error.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace tamrel {
namespace {

constexpr std::size_t kDecodingMessageCharacters = 300;

CommandError off_schema(std::string_view lead, const json::JsonDecodeError& failure) {
  // The message's temporary lives to the end of the full expression that copies its start.
  return CommandError("ai_document_output_invalid",
                      std::string(lead).append(utf8::prefix_scalars(failure.message(), kDecodingMessageCharacters)));
}

}  // namespace

CommandError DocumentOutputError::notes_off_schema(const json::JsonDecodeError& failure) {
  return off_schema("The notes do not match their schema: ", failure);
}

CommandError DocumentOutputError::lecture_off_schema(const json::JsonDecodeError& failure) {
  return off_schema("The lecture does not match its schema: ", failure);
}

}  // namespace tamrel
