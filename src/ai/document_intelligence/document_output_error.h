// The refusals of the document-intelligence task authors' replies ("ai_document_output_invalid").
// A reply that does not decode is refused with the start of its decoding message: the first 300
// characters, cut at a character boundary. Pure; any thread.
#pragma once

#include "base/command_error.h"
#include "base/json/decode_error.h"

namespace tamrel {

struct DocumentOutputError {
  // "The notes do not match their schema: " + the decoding message.
  static CommandError notes_off_schema(const json::JsonDecodeError& failure);
  // "The lecture does not match its schema: " + the decoding message.
  static CommandError lecture_off_schema(const json::JsonDecodeError& failure);
};

}  // namespace tamrel
