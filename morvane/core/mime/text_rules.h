// Content rules for bytes that hold text, and the lossy UTF-8 decoding used before XML dialect
// detection. Internal to MIME detection; pure functions, any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace morvane {

// The type the text rules give a valid UTF-8 text: JSON, XML (with its dialect), HTML, PDF or
// plain text. Leading Unicode white space is ignored.
std::string_view text_rules_mime(std::string_view text);

// True when `text` is exactly one JSON document followed by nothing but spaces, tabs, CR and LF.
// Documents nested deeper than the JSON reader's depth limit count as not JSON.
bool is_single_json_document(std::string_view text);

// `bytes` as UTF-8 with each maximal ill-formed subpart replaced by one U+FFFD.
std::string decode_utf8_lossy(std::span<const std::uint8_t> bytes);

}  // namespace morvane
