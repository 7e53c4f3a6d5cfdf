// The request payload record: what the generation ledger keeps of a provider request body before
// it is sent — byte counts of the system instructions, the embedded output schema, the wire
// schema, the user text and each known tagged context block, the image count, a conservative
// token estimate, the SHA-256 of the body's compact JSON text and a fingerprint of the request's
// contract (instructions, schema, model and options, with identity enums reduced to their
// shapes). No prompt, source or schema text enters the record: only counts, hashes and one fixed
// sentence.
//
// Pure functions; any thread. All byte counts and hashes are over the compact JSON writer's text.
#pragma once

#include <optional>
#include <string_view>

#include "base/json/value.h"

namespace tamrel::ai {

// The trimmed content between the first "<tag>" and the first "</tag>" after it, or none.
std::optional<std::string_view> tagged_block_content(std::string_view text, std::string_view tag);

// A copy of `value` in which every member named `enum` that holds only 32- or 64-digit
// hexadecimal strings is replaced by their shapes (redact_identity_enum).
json::Value redact_native_identities(const json::Value& value);

// For a non-empty array of 32- or 64-hex-digit strings: [{"nativeIdentityBytes":n,"ordinal":k}]
// with k the index of the string among the distinct strings in order of first appearance.
std::optional<json::Value> redact_identity_enum(const json::Value& value);

// The top-level members of a body object other than messages, input and session_id, redacted and
// sorted by name in byte order.
json::Value collect_contract_members(const json::Object& body);

// The record, members in their fixed order (schemaVersion 1 first). The compact writer cannot
// fail, so neither can this.
json::Value build_request_payload_record(const json::Value& body);

}  // namespace tamrel::ai
