// Text decoding for the text-based extractors: raw bytes to UTF-8 text with a record of whether
// anything had to be replaced, removal of a leading byte-order mark, the warning that reports a
// replacement, and the line, word and character counts of a text.
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "morvane/types/shared_records.h"

namespace morvane {

struct DecodedText {
  std::string text;
  bool replaced = false;    // some bytes could not be decoded and became U+FFFD
  bool transcoded = false;  // decoded from an encoding other than UTF-8
};

// `bytes` as UTF-8 with each maximal ill-formed subpart replaced by one U+FFFD.
std::string decode_utf8_lossy(std::span<const std::uint8_t> bytes);

// UTF-8 decoding with replacement; a byte-order mark stays in the text. An encoding label is
// looked up among the labels this library decodes; none is known yet, and an unknown label
// behaves as no label.
DecodedText decode_text_bytes(std::span<const std::uint8_t> bytes,
                              std::optional<std::string_view> encoding_label = std::nullopt);

// The bytes as UTF-8 text without copying when they are well-formed; otherwise decoded with
// replacements into `storage`, which the returned view then points into. `replaced` tells which.
std::string_view view_or_decode_utf8(std::span<const std::uint8_t> bytes, std::string& storage,
                                     bool& replaced);

// Removes one leading U+FEFF (EF BB BF) in place.
void strip_utf8_bom(std::string& text);

// The warning for a source whose bytes were replaced: "The <subject> is not valid UTF-8; ...".
ProcessingWarning utf8_replacement_warning(std::string_view source, std::string_view subject);

struct TextStatistics {
  std::uint32_t line_count = 0;       // lines ended by LF; a trailing LF adds no empty line
  std::uint32_t word_count = 0;       // runs of characters without the White_Space property
  std::uint32_t character_count = 0;  // Unicode scalar values
};

// Counts of a well-formed UTF-8 text; each saturates at the largest 32-bit value.
TextStatistics text_statistics(std::string_view text);

}  // namespace morvane
