#include "document_canonical/semantic_checks.h"

#include "base/utf8.h"
#include "document_canonical/canonical_errors.h"
#include "document_canonical/field_checks.h"
#include "document_canonical/unicode_text.h"

namespace tamrel::document_canonical {
namespace {

constexpr std::size_t max_source_title_characters = 500;
constexpr std::size_t max_source_text_characters = 8000;
constexpr std::size_t max_source_key_characters = 160;
constexpr std::size_t max_source_images = 6;
constexpr std::string_view image_segment_prefix = "image:";

Result<void> check_compatibility_range(const SemanticSourceWindow& window) {
  const std::vector<std::int64_t>& units = window.source_locator.unit_numbers;
  const std::int64_t first = units.empty() ? 1 : units.front();
  const std::int64_t last = units.empty() ? 1 : units.back();
  if (window.page_start != first || window.page_end != last) return std::unexpected(WindowError::compatibility_range());
  return {};
}

Result<void> check_image_identity(const SourceRecord& source) {
  const bool native_region =
      utf8::count_scalars(source.segment_key) > 5 && source.segment_key.starts_with(image_segment_prefix);
  const bool pixel_proof = is_hexadecimal(source.owner_revision, 64);
  const bool image_locator = source.locator && source.locator->unit_kind == SourceUnitKind::Image;
  if (!native_region || !pixel_proof || !image_locator) return std::unexpected(SemanticContentError::image_identity());
  return {};
}

Result<void> check_identifiers(const SourceRecord& source) {
  if (auto valid = validate_identifier(source.id, "semantic source"); !valid) return valid;
  if (auto valid = validate_identifier(source.owner_id, "semantic source owner"); !valid) return valid;
  for (const std::optional<std::string>* association : {&source.document_id, &source.note_id, &source.card_id,
                                                        &source.guide_id, &source.conversation_id, &source.turn_id}) {
    if (*association) {
      if (auto valid = validate_identifier(**association, "semantic source association"); !valid) return valid;
    }
  }
  return {};
}

bool owner_matches(const SourceRecord& source) {
  const auto is_owner = [&](const std::optional<std::string>& id) { return id && *id == source.owner_id; };
  switch (source.kind) {
    case SourceRecordKind::Document:
      return is_owner(source.document_id);
    case SourceRecordKind::Card:
      return is_owner(source.card_id) && source.note_id.has_value();
    case SourceRecordKind::Guide:
      return is_owner(source.guide_id) && source.document_id.has_value();
    case SourceRecordKind::Conversation:
      return is_owner(source.conversation_id) && source.turn_id.has_value();
  }
  return false;
}

Result<void> check_image(const EvidenceImage& image) {
  if (const auto* card = std::get_if<CardAssetImage>(&image)) return validate_identifier(card->id, "image");
  const auto& document = std::get<DocumentAssetImage>(image);
  if (auto valid = validate_identifier(document.document_id, "image document"); !valid) return valid;
  return require_bounded_semantic_text(document.asset_id, max_source_key_characters, "source image ID", false);
}

}  // namespace

Result<void> require_bounded_semantic_text(std::string_view text, std::size_t max_characters, std::string_view label,
                                           bool may_be_empty) {
  if (!utf8::is_valid(text) || (!may_be_empty && !has_non_white_space(text)) ||
      utf8::count_scalars(text) > max_characters) {
    return std::unexpected(SemanticContentError::bounded_text(label));
  }
  return {};
}

Result<void> validate_identifier(std::string_view text, std::string_view label) {
  if (!is_hexadecimal(text, 32)) return std::unexpected(invalid_identifier(label));
  return {};
}

Result<void> validate_semantic_source_windows(std::span<const SemanticSourceWindow> windows,
                                              const SourceUnitSummary& document) {
  if (document.unit_count == 0) return std::unexpected(document_has_no_source_units_error(document.unit_kind));
  if (windows.empty()) return std::unexpected(WindowError::no_semantic_content());
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const SemanticSourceWindow& window = windows[i];
    if (window.window_index != i) return std::unexpected(WindowError::identity());
    if (window.first_chunk_index < 0 || window.first_chunk_index > window.last_chunk_index) {
      return std::unexpected(WindowError::chunk_range());
    }
    if (window.token_estimate == 0 || !has_non_white_space(window.text)) {
      return std::unexpected(WindowError::content());
    }
    if (window.source_locator.unit_kind != document.unit_kind) return std::unexpected(LocatorError::window_unit_kind());
    if (auto valid = validate_source_locator(window.source_locator, document.unit_count); !valid) return valid;
    if (auto valid = check_compatibility_range(window); !valid) return valid;
  }
  return {};
}

Result<void> validate_semantic_source_evidence(const SourceRecord& source) {
  const std::uint64_t version = source.identity_version;
  if (version < 1 || version > 3 || (version > 1 && source.kind != SourceRecordKind::Document)) {
    return std::unexpected(SemanticContentError::identity_version());
  }
  if (version == 3) {
    if (auto valid = check_image_identity(source); !valid) return valid;
  }
  if (auto valid = check_identifiers(source); !valid) return valid;
  if (auto valid = require_bounded_semantic_text(source.title, max_source_title_characters, "source title", false);
      !valid) {
    return valid;
  }
  if (auto valid = require_bounded_semantic_text(source.text, max_source_text_characters, "source text", true);
      !valid) {
    return valid;
  }
  if (auto valid =
          require_bounded_semantic_text(source.segment_key, max_source_key_characters, "source segment", false);
      !valid) {
    return valid;
  }
  if (auto valid =
          require_bounded_semantic_text(source.owner_revision, max_source_key_characters, "source revision", false);
      !valid) {
    return valid;
  }
  if (!is_hexadecimal(source.content_hash, 64) || source.images.size() > max_source_images) {
    return std::unexpected(SemanticContentError::fingerprint_or_image_count());
  }
  if (source.images.empty() && !has_non_white_space(source.text)) {
    return std::unexpected(SemanticContentError::no_evidence());
  }
  if (!owner_matches(source)) return std::unexpected(SemanticContentError::owner_mismatch());
  for (const EvidenceImage& image : source.images) {
    if (auto valid = check_image(image); !valid) return valid;
  }
  return {};
}

}  // namespace tamrel::document_canonical
