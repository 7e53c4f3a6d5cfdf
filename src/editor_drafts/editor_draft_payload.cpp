#include "editor_drafts/editor_draft_payload.h"

#include <array>

#include "base/hash.h"
#include "base/json/writer.h"
#include "base/utf8.h"
#include "cards/card_content_checks.h"
#include "cards/question_errors.h"
#include "editor_drafts/editor_draft_errors.h"

namespace tamrel {
namespace {

constexpr std::array<std::string_view, 9> kCredentialWords = {
    "apikey", "secret", "password", "credential", "privatekey", "secretvalue", "accesstoken", "refreshtoken",
    "credentialdraft",
};
constexpr std::size_t kLongestCredentialWord = 15;

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_ascii_letter_or_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The card check of an object of type "doc". Until card content installs its check, the
// registry answers "native_check_unavailable", which passes here.
Result<void> check_rich_document(const json::Value& object) {
  auto checked = cards::validate_card_rich_document(object);
  if (!checked && checked.error().code == cards::card_content_check_unavailable().code) return {};
  return checked;
}

bool is_doc_object(const json::Object& object) {
  const json::Value* type = object.find("type");
  return type != nullptr && type->is_string() && type->as_string() == "doc";
}

Result<void> check_string(const std::string& text) {
  // A text of at most the limit in bytes cannot hold more characters than that.
  if (text.size() > kEditorDraftMaxStringCharacters && utf8::count_scalars(text) > kEditorDraftMaxStringCharacters) {
    return std::unexpected(editor_draft_errors::field_too_large());
  }
  return {};
}

}  // namespace

bool is_credential_property_name(std::string_view name) {
  std::array<char, kLongestCredentialWord + 1> reduced{};
  std::size_t length = 0;
  for (const char c : name) {
    if (!is_ascii_letter_or_digit(c)) continue;
    if (length == reduced.size()) return false;  // longer than every credential word
    reduced[length++] = lower_ascii(c);
  }
  const std::string_view word(reduced.data(), length);
  for (std::string_view credential : kCredentialWords) {
    if (word == credential) return true;
  }
  return false;
}

Result<void> check_editor_draft_value(const json::Value& value, int depth) {
  if (depth > kEditorDraftMaxDepth) return std::unexpected(editor_draft_errors::too_deep());
  switch (value.kind()) {
    case json::Value::Kind::String:
      return check_string(value.as_string());
    case json::Value::Kind::Array: {
      const json::Array& items = value.as_array();
      if (items.size() > kEditorDraftMaxContainerEntries) return std::unexpected(editor_draft_errors::too_many_items());
      for (const json::Value& item : items) {
        if (auto checked = check_editor_draft_value(item, depth + 1); !checked) return checked;
      }
      return {};
    }
    case json::Value::Kind::Object: {
      const json::Object& object = value.as_object();
      if (object.size() > kEditorDraftMaxContainerEntries) {
        return std::unexpected(editor_draft_errors::too_many_properties());
      }
      for (const auto& [name, member] : object) {
        if (is_credential_property_name(name)) return std::unexpected(editor_draft_errors::contains_secret());
        if (auto checked = check_editor_draft_value(member, depth + 1); !checked) return checked;
      }
      if (is_doc_object(object)) return check_rich_document(value);
      return {};
    }
    default:
      return {};
  }
}

Result<void> validate_editor_draft_payload(EditorDraftKind kind, std::int64_t payload_schema_version,
                                           const json::Value& payload) {
  if (payload_schema_version != 1) return std::unexpected(editor_draft_errors::unsupported_version());
  if (!payload.is_object()) return std::unexpected(editor_draft_errors::payload_not_object());
  if (kind == EditorDraftKind::bulk_cards) {
    const json::Value* rows = payload.find("rows");
    if (rows != nullptr && rows->is_array() && rows->as_array().size() > kEditorDraftMaxBulkRows) {
      return std::unexpected(editor_draft_errors::too_many_rows());
    }
  }
  if (auto checked = check_editor_draft_value(payload, 0); !checked) return checked;
  if (encode_editor_draft_payload(payload).size() > kEditorDraftMaxCanonicalBytes) {
    return std::unexpected(editor_draft_errors::exceeds_recovery_limit());
  }
  return {};
}

std::string encode_editor_draft_payload(const json::Value& payload) {
  std::string bytes;
  bytes.reserve(128);
  json::append_value(bytes, payload);
  return bytes;
}

std::string editor_draft_payload_sha256(std::string_view canonical_bytes) { return sha256_hex(canonical_bytes); }

}  // namespace tamrel
