// Content rules for bytes that hold text (the lossy UTF-8 decoding used before XML dialect
// detection lives with the text decoding). Internal to MIME detection; pure functions, any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "morvane/text/text_decoding.h"

namespace morvane {

// The type the text rules give a valid UTF-8 text: JSON, XML (with its dialect), HTML, PDF or
// plain text. Leading Unicode white space is ignored.
std::string_view text_rules_mime(std::string_view text);

// True when `text` is exactly one JSON document followed by nothing but spaces, tabs, CR and LF.
// Documents nested deeper than the JSON reader's depth limit count as not JSON.
bool is_single_json_document(std::string_view text);

}  // namespace morvane
