#include "tutor/tutor_turn_records.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "base/hash.h"
#include "base/utf8.h"
#include "document_canonical/semantic_checks.h"
#include "logging/error_mapping.h"

namespace tamrel {
namespace {

using document_canonical::require_bounded_semantic_text;
using document_canonical::validate_identifier;

constexpr std::size_t kMaxTurnTextCharacters = 8'000;
constexpr std::size_t kMaxAttachments = 8;
constexpr std::size_t kMaxPictures = 4;
constexpr std::size_t kMaxFileNameCharacters = 255;
constexpr std::size_t kMaxFileTextCharacters = 30'000;
constexpr std::size_t kMaxAttachedTextCharacters = 60'000;

std::unexpected<CommandError> semantic(std::string message) {
  return std::unexpected(CommandError("invalid_semantic_content", std::move(message)));
}

bool is_hex_digits(std::string_view text, std::size_t length) {
  return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

bool has_control_character(std::string_view text) {
  std::size_t offset = 0;
  while (offset < text.size()) {
    const auto scalar = utf8::decode_next(text, offset);
    if (!scalar) return true;
    if (*scalar < 0x20 || (*scalar >= 0x7F && *scalar <= 0x9F)) return true;
  }
  return false;
}

// The field checks of a focus; whether the card or guide still exists is checked where it is read.
Result<void> check_focus_fields(const TutorFocus& focus) {
  if (const auto* card = std::get_if<CardFocus>(&focus)) {
    if (card->session_id) {
      if (auto ok = validate_identifier(*card->session_id, "practice session"); !ok) return ok;
    }
    if (auto ok = validate_identifier(card->card_id, "card"); !ok) return ok;
    if (card->note_revision <= 0) return semantic("The focused card revision is invalid.");
    return {};
  }
  const auto& guide = std::get<GuideFocus>(focus);
  if (auto ok = validate_identifier(guide.document_id, "guide document"); !ok) return ok;
  if (auto ok = validate_identifier(guide.guide_id, "study guide"); !ok) return ok;
  if (!guide.topic_id) {
    if (guide.content_hash) return semantic("An overview focus must not include a section fingerprint.");
    return {};
  }
  if (auto ok = validate_identifier(*guide.topic_id, "guide topic"); !ok) return ok;
  if (!guide.content_hash || !is_hex_digits(*guide.content_hash, 64)) {
    return semantic("The focused guide section fingerprint is required.");
  }
  return {};
}

}  // namespace

Result<void> validate_tutor_attachments(std::span<const TutorAttachmentInput> attachments) {
  if (attachments.size() > kMaxAttachments) {
    return semantic(fmt::format("A message can carry at most {} attachments.", kMaxAttachments));
  }
  std::vector<std::string_view> pictures;
  std::size_t text_characters = 0;
  for (const TutorAttachmentInput& attachment : attachments) {
    if (const auto* image = std::get_if<ImageAttachment>(&attachment)) {
      if (auto ok = validate_identifier(image->asset_id, "attached picture"); !ok) return ok;
      if (image->draft_id) {
        if (auto ok = validate_identifier(*image->draft_id, "attached picture draft"); !ok) return ok;
      }
      if (std::find(pictures.begin(), pictures.end(), image->asset_id) != pictures.end()) {
        return semantic("The same picture is attached twice.");
      }
      pictures.push_back(image->asset_id);
      continue;
    }
    const auto& file = std::get<TextAttachment>(attachment);
    if (auto ok = require_bounded_semantic_text(file.name, kMaxFileNameCharacters, "attached file name", false); !ok) {
      return ok;
    }
    if (has_control_character(file.name)) return semantic("An attached file name is invalid.");
    if (auto ok = require_bounded_semantic_text(file.text, kMaxFileTextCharacters, "attached file", false); !ok) {
      return ok;
    }
    const std::size_t characters = utf8::count_scalars(file.text);
    text_characters = characters > std::numeric_limits<std::size_t>::max() - text_characters
                          ? std::numeric_limits<std::size_t>::max()
                          : text_characters + characters;
  }
  if (pictures.size() > kMaxPictures) {
    return semantic(fmt::format("A message can carry at most {} pictures.", kMaxPictures));
  }
  if (text_characters > kMaxAttachedTextCharacters) {
    return semantic("The attached files are too long to send together. Attach fewer or shorter files.");
  }
  return {};
}

Result<void> validate_tutor_turn_ids(const TutorTurnInput& input) {
  if (auto ok = validate_identifier(input.operation_id, "tutor operation"); !ok) return ok;
  if (auto ok = validate_identifier(input.conversation_id, "conversation"); !ok) return ok;
  if (input.expected_revision < 1) return semantic("The conversation revision is invalid.");
  const bool may_be_empty = input.mode == TutorMode::quiz || !input.attachments.empty();
  if (auto ok = require_bounded_semantic_text(input.text, kMaxTurnTextCharacters, "tutor message", may_be_empty); !ok) {
    return ok;
  }
  if (input.profile_id) {
    if (auto ok = validate_identifier(*input.profile_id, "tutor profile"); !ok) return ok;
  }
  if (input.focus) {
    if (auto ok = check_focus_fields(*input.focus); !ok) return ok;
  }
  // The mode is tested before the question's identifier, but after the identifiers of a
  // replacement and of an earlier question.
  if (input.question_id) {
    if (input.mode != TutorMode::answer) return semantic("Only a quiz answer may reference a question.");
    if (auto ok = validate_identifier(*input.question_id, "quiz question"); !ok) return ok;
  } else if (input.mode == TutorMode::answer) {
    return semantic("Select the quiz question being answered.");
  }
  if (input.replaces_turn_id) {
    if (auto ok = validate_identifier(*input.replaces_turn_id, "replaced tutor message"); !ok) return ok;
    if (input.mode != TutorMode::explain) return semantic("Only an explanation can replace an earlier answer.");
  }
  if (input.after_question_id) {
    if (auto ok = validate_identifier(*input.after_question_id, "earlier quiz question"); !ok) return ok;
    if (input.mode != TutorMode::quiz) return semantic("Only a quiz question can follow an earlier one.");
  }
  if (input.choice && input.mode != TutorMode::answer) return semantic("Only a quiz answer may pick an option.");
  if (!input.attachments.empty() && input.mode != TutorMode::explain) {
    return semantic("Only a question can carry attachments.");
  }
  if (auto ok = validate_tutor_attachments(input.attachments); !ok) return ok;
  if (input.mode == TutorMode::hint) {
    const auto* card = input.focus ? std::get_if<CardFocus>(&*input.focus) : nullptr;
    if (card == nullptr || !card->session_id) return semantic("Flashcard hints require the current practice card.");
  }
  return {};
}

Result<std::string> encode_tutor_turn_input(const TutorTurnInput& input) {
  // A text that is not UTF-8 would be written with U+FFFD and hash like another request.
  auto text = json::encode_exact(input);
  if (!text) return std::unexpected(json_error_to_app_error(json::JsonDecodeError{"a text of the tutor request is not UTF-8"}));
  return std::move(*text);
}

Result<std::string> tutor_request_hash(const TutorTurnInput& input) {
  auto text = encode_tutor_turn_input(input);
  if (!text) return std::unexpected(text.error());
  return sha256_hex(std::string_view(*text));
}

Result<void> check_tutor_operation_reuse(std::string_view stored_hash, std::string_view request_hash) {
  if (stored_hash != request_hash) return semantic("This tutor operation was already used for a different message.");
  return {};
}

std::string encode_tutor_turn(const TutorTurn& turn) { return json::encode(turn); }

}  // namespace tamrel
