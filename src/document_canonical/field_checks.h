// The field rules of canonical records, each a separate check because validation, the table
// checks, persistence and the document adapters call them one by one. Every check answers
// success or the error record of the rule; a text that is not well-formed UTF-8 fails the rule
// that reads it. Limits count characters (Unicode scalar values). Pure; any thread.
#pragma once

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "base/command_error.h"

namespace tamrel::document_canonical {

// The canonical text rule: at most `max_characters` characters, non-blank unless `may_be_blank`,
// and no control character other than tab and line feed (carriage return is refused).
Result<void> check_canonical_text(std::string_view text, std::size_t max_characters, bool may_be_blank);

// As check_canonical_text, answering the number of characters of the text.
Result<std::size_t> check_counted_canonical_text(std::string_view text, std::size_t max_characters, bool may_be_blank);

// Exactly 64 ASCII hexadecimal digits, either case. Only the form: computed digests are compared
// byte for byte with their lower-case form elsewhere.
Result<void> check_sha256_identity(std::string_view text);

// 1 to 160 characters, no control character at all, at least one "/".
Result<void> check_media_type(std::string_view text);

// 1 to 1024 characters, "/" and "\" both separators: no leading separator (which also refuses
// UNC and device paths), no drive ("C:" with or without a separator), no ".." component, and no
// U+0000 (file interfaces would cut the path there and name another file than was checked).
Result<void> check_managed_relative_path(std::string_view text);

// At most 64 headings, each non-blank and at most 500 characters.
Result<void> check_heading_ancestors(std::span<const std::string> headings);

// At most 64 attributes; in key order, each key non-blank and at most 120 characters, each value
// at most 2000 characters and possibly blank. Block and metadata attributes alike.
Result<void> check_adapter_attributes(const std::map<std::string, std::string>& attributes);

// 1 to 160 characters, each an ASCII letter or digit or one of "-", ".", "/", ":", "_".
Result<void> validate_document_asset_identity(std::string_view text);

// True when `text` is exactly `length` ASCII hexadecimal digits, either case.
bool is_hexadecimal(std::string_view text, std::size_t length);

// True when `text` is exactly 64 lower-case hexadecimal digits equal to `digest`.
bool equals_lower_hex(std::string_view text, std::span<const unsigned char, 32> digest);

}  // namespace tamrel::document_canonical
