// The payload rules of the durable editor drafts: what every write of a payload and the start-up
// reconciliation accept, and the payload's canonical bytes and digest.
//
// The canonical bytes are the compact JSON of the payload with its properties in stored order;
// `payload_json` holds exactly those bytes and `payload_sha256` their SHA-256 in lowercase hex,
// so two payloads that differ only in property order differ in both. Objects whose "type" is
// the string "doc" are also checked by the card rich-document check that card content installs
// (cards/card_content_checks.h); while none is installed they pass, since every final save
// checks the real item again.
//
// Pure functions of their inputs; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "base/json/value.h"
#include "editor_drafts/editor_draft_inputs.h"

namespace tamrel {

inline constexpr std::size_t kEditorDraftMaxBulkRows = 500;
inline constexpr int kEditorDraftMaxDepth = 48;
inline constexpr std::size_t kEditorDraftMaxStringCharacters = 1'000'000;
inline constexpr std::size_t kEditorDraftMaxContainerEntries = 2000;
inline constexpr std::size_t kEditorDraftMaxCanonicalBytes = 4'194'304;

// In order, the first failure answering: version 1 only; an object; for bulk cards a "rows" list
// of at most 500 items; check_editor_draft_value at depth 0; canonical bytes at most 4 MiB.
Result<void> validate_editor_draft_payload(EditorDraftKind kind, std::int64_t payload_schema_version,
                                           const json::Value& payload);

// The depth-first value walk: depth at most 48; strings of at most 1,000,000 characters (Unicode
// scalar values); lists and objects of at most 2000 entries; no property name that reduces to a
// credential word (the credential rule); objects of type "doc" through the card check.
Result<void> check_editor_draft_value(const json::Value& value, int depth);

// Whether a property name is refused: reduced to its ASCII letters and digits, lowercased, it is
// one of "apikey", "secret", "password", "credential", "privatekey", "secretvalue",
// "accesstoken", "refreshtoken", "credentialdraft".
bool is_credential_property_name(std::string_view name);

// The canonical bytes: compact JSON, properties in stored order.
std::string encode_editor_draft_payload(const json::Value& payload);

// SHA-256 of the bytes as 64 lowercase hexadecimal characters.
std::string editor_draft_payload_sha256(std::string_view canonical_bytes);

}  // namespace tamrel
