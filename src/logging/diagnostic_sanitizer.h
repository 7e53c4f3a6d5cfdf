// Bounds and scrubbing for what diagnostic events carry. Every string inside the fields is cut
// to 2,000 characters and every member name to 96, only the first 64 items of an array or
// object stay, nesting stops at depth 8, members whose names speak of keys, passwords, tokens,
// prompts or document text become "[redacted]", and free text is scanned token by token for
// credentials. Characters are Unicode scalar values. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace tamrel {

inline constexpr std::size_t kDiagnosticMessageCharacters = 4'000;
inline constexpr std::size_t kDiagnosticStringCharacters = 2'000;
inline constexpr std::size_t kDiagnosticKeyCharacters = 96;
inline constexpr std::size_t kDiagnosticItemsPerContainer = 64;
inline constexpr std::size_t kDiagnosticMaximumDepth = 8;
inline constexpr std::string_view kDiagnosticRedacted = "[redacted]";
inline constexpr std::string_view kDiagnosticDepthReached = "[maximum diagnostic depth reached]";

// `text` when it has at most `max_characters` characters; otherwise its first `max_characters`
// followed by "… [truncated N characters]".
std::string truncate_diagnostic_text(std::string_view text, std::size_t max_characters);

// ASCII lower case without "-" and "_": apiKey, API_KEY and api-key all give "apikey".
std::string normalize_diagnostic_key(std::string_view key);

// True when the normalised key contains one of the sensitive words (authorization, apikey,
// credential, password, prompt, completion, requestbody, responsebody, secret, token,
// qrcontents, documenttext, cardcontent).
bool is_sensitive_diagnostic_key(std::string_view key);

// True when the member's value must become "[redacted]": a sensitive key, except token counts
// (promptTokens and the like) holding a number or null.
bool is_redacted_diagnostic_field(std::string_view key, const json::Value& value);

// The bounded, scrubbed copy of a fields value found at `depth` (the fields value is depth 0).
json::Value bound_diagnostic_value(const json::Value& value, std::size_t depth);

// Splits at runs of white space, replaces credentials token by token, and joins with single
// blanks.
std::string redact_diagnostic_text(std::string_view text);

// `text` with each maximal ill-formed UTF-8 subpart replaced by one U+FFFD (the rule of
// utf8::append_lossy, used everywhere), so that a log line is always valid UTF-8 whatever bytes a
// caller passed.
std::string to_valid_diagnostic_text(std::string_view text);

}  // namespace tamrel
