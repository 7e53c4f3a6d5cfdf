// The records around one tutor turn: the checks a decoded TutorTurnInput passes before anything
// is stored, hashed or sent to a model (validate_tutor_turn_ids, with the attachment check), the
// input's canonical JSON text and its SHA-256 request hash that make a turn idempotent by its
// operationId, the refusal of a reused operation with other content, and the stored turn as it
// is sent back to the front end (TutorTurn, 21 members). Looking turns up and capturing them is
// the tutor storage's business. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/command_error.h"
#include "base/json/codec.h"
#include "base/json/value.h"
#include "tutor/provider_answer.h"
#include "tutor/tutor_inputs.h"

namespace tamrel {

// An attachment as a stored turn keeps it: a text file with its text, or a picture by asset and
// display name.
struct StoredTextAttachment {
  std::string name;
  std::string text;
  friend bool operator==(const StoredTextAttachment&, const StoredTextAttachment&) = default;
};
constexpr auto describe_json(json::For<StoredTextAttachment>) {
  return json::record<StoredTextAttachment>("StoredTextAttachment",
                                            json::required("name", &StoredTextAttachment::name),
                                            json::required("text", &StoredTextAttachment::text));
}
struct StoredImageAttachment {
  std::string asset_id;
  std::string name;
  friend bool operator==(const StoredImageAttachment&, const StoredImageAttachment&) = default;
};
constexpr auto describe_json(json::For<StoredImageAttachment>) {
  return json::record<StoredImageAttachment>("StoredImageAttachment",
                                             json::required("assetId", &StoredImageAttachment::asset_id),
                                             json::required("name", &StoredImageAttachment::name));
}
using StoredTurnAttachment = std::variant<StoredTextAttachment, StoredImageAttachment>;

}  // namespace tamrel

template <>
struct tamrel::json::Description<tamrel::StoredTurnAttachment> {
  static constexpr auto value = tagged<tamrel::StoredTurnAttachment>(
      "StoredTurnAttachment", "kind", variant<tamrel::StoredTextAttachment>("text"),
      variant<tamrel::StoredImageAttachment>("image"));
};

namespace tamrel {

// A stored turn as the front end receives it. Citations, quiz feedback and the quiz question are
// records of the tutor's output, carried here as the JSON values that module writes.
struct TutorTurn {
  std::string id;
  std::string operation_id;
  std::int64_t sequence = 0;
  TutorMode mode = TutorMode::explain;
  std::string user_text;
  std::string assistant_text;
  std::string state;  // "running", "complete", "failed", "interrupted" or "canceled"
  std::vector<json::Value> citations;
  bool evidence_current = false;
  bool pending_question = false;
  std::optional<json::Value> feedback;
  std::optional<json::Value> question;
  std::optional<std::string> question_id;
  std::string provider;
  std::string model;
  std::string error_code;
  std::string error_message;
  std::optional<std::uint64_t> total_tokens;
  std::int64_t created_at = 0;
  std::optional<std::string> replaced_by_turn_id;
  std::vector<StoredTurnAttachment> attachments;
  friend bool operator==(const TutorTurn&, const TutorTurn&) = default;
};
constexpr auto describe_json(json::For<TutorTurn>) {
  return json::record<TutorTurn>(
      "TutorTurn", json::required("id", &TutorTurn::id), json::required("operationId", &TutorTurn::operation_id),
      json::required("sequence", &TutorTurn::sequence), json::required("mode", &TutorTurn::mode),
      json::required("userText", &TutorTurn::user_text), json::required("assistantText", &TutorTurn::assistant_text),
      json::required("state", &TutorTurn::state), json::required("citations", &TutorTurn::citations),
      json::required("evidenceCurrent", &TutorTurn::evidence_current),
      json::required("pendingQuestion", &TutorTurn::pending_question),
      json::optional("feedback", &TutorTurn::feedback), json::optional("question", &TutorTurn::question),
      json::optional("questionId", &TutorTurn::question_id), json::required("provider", &TutorTurn::provider),
      json::required("model", &TutorTurn::model), json::required("errorCode", &TutorTurn::error_code),
      json::required("errorMessage", &TutorTurn::error_message),
      json::optional("totalTokens", &TutorTurn::total_tokens), json::required("createdAt", &TutorTurn::created_at),
      json::optional("replacedByTurnId", &TutorTurn::replaced_by_turn_id),
      json::required("attachments", &TutorTurn::attachments));
}

// The attachments of a question: at most 8, each picture a valid identifier attached once, each
// text file with a sensible name and a bounded text; at most 4 pictures and 60,000 characters of
// text in all. The first failing rule answers.
Result<void> validate_tutor_attachments(std::span<const TutorAttachmentInput> attachments);

// Identifiers, revision, text bounds, focus, the mode rules and the attachments of a turn, in that
// order; the first failure answers ("invalid_identifier" or "invalid_semantic_content"). Reads
// nothing.
Result<void> validate_tutor_turn_ids(const TutorTurnInput& input);

// The canonical compact JSON of the input: every member in a fixed order, defaults written as
// explicit values (an omitted includeConversations hashes like false, an empty attachment list
// like none), so that equal requests hash alike. "serialization_error" when a text is not UTF-8.
Result<std::string> encode_tutor_turn_input(const TutorTurnInput& input);
// 64 lowercase hexadecimal digits of the SHA-256 of the canonical text.
Result<std::string> tutor_request_hash(const TutorTurnInput& input);
// A turn stored under the same operation id with `stored_hash`: the same request passes, any
// other is refused ("invalid_semantic_content", "This tutor operation was already used for a
// different message.").
Result<void> check_tutor_operation_reuse(std::string_view stored_hash, std::string_view request_hash);

std::string encode_tutor_turn(const TutorTurn& turn);

}  // namespace tamrel
