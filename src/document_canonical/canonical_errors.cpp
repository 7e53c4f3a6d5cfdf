#include "document_canonical/canonical_errors.h"

#include <fmt/core.h>

#include <string>

#include "document_canonical/source_unit_kind.h"

namespace tamrel::document_canonical {
namespace {

constexpr std::string_view canonical_code = "invalid_canonical_document";
constexpr std::string_view locator_code = "invalid_document_source_locator";
constexpr std::string_view semantic_content_code = "invalid_semantic_content";

CommandError error(std::string_view code, std::string_view message) {
  return CommandError(std::string(code), std::string(message));
}

CommandError canonical(std::string_view message) { return error(canonical_code, message); }

}  // namespace

CommandError CanonicalError::unsupported_schema_version() {
  return canonical("The canonical document uses an unsupported schema version.");
}
CommandError CanonicalError::source_file_bundle() {
  return canonical("A canonical document must contain a bounded source-file bundle.");
}
CommandError CanonicalError::unit_count_mismatch() {
  return canonical("Canonical source-unit count does not match the document descriptor.");
}
CommandError CanonicalError::block_or_asset_limit() {
  return canonical("The canonical document exceeds the bounded block or asset limit.");
}
CommandError CanonicalError::source_file_ordinals() {
  return canonical("Canonical source-file ordinals must be contiguous and one-based.");
}
CommandError CanonicalError::source_file_paths_and_sizes() {
  return canonical("Canonical source files must have unique paths and positive sizes.");
}
CommandError CanonicalError::units_not_contiguous() {
  return canonical("Canonical source units must be contiguous and use the descriptor unit kind.");
}
CommandError CanonicalError::unit_unknown_source_file() {
  return canonical("A canonical source unit references an unknown source file.");
}
CommandError CanonicalError::unit_text_hash() {
  return canonical("A canonical source unit does not match its text hash.");
}
CommandError CanonicalError::asset_identities_not_unique() {
  return canonical("Canonical document asset identities must be unique.");
}
CommandError CanonicalError::asset_provenance() {
  return canonical("A canonical asset has invalid source provenance.");
}
CommandError CanonicalError::asset_paths_and_sizes() {
  return canonical("Canonical assets must have unique paths and positive sizes.");
}
CommandError CanonicalError::asset_dimensions() {
  return canonical("Canonical asset dimensions must be positive when present.");
}
CommandError CanonicalError::block_identity() {
  return canonical("Canonical block identities or source-unit provenance are invalid.");
}
CommandError CanonicalError::block_geometry() {
  return canonical("Canonical block geometry or confidence is invalid.");
}
CommandError CanonicalError::block_unknown_asset() {
  return canonical("A canonical block references an unknown asset.");
}
CommandError CanonicalError::table_projection_mismatch() {
  return canonical("The table text projection disagrees with its structured cells.");
}
CommandError CanonicalError::block_content_hash() {
  return canonical("A canonical block does not match its stable content hash.");
}
CommandError CanonicalError::ocr_confidence() {
  return canonical("Canonical OCR confidence must be between zero and one.");
}
CommandError CanonicalError::too_many_chunks() {
  return canonical("The canonical document contains too many semantic chunks.");
}
CommandError CanonicalError::chunk_identity() {
  return canonical("Canonical semantic chunk identities must be contiguous and zero-based.");
}
CommandError CanonicalError::chunk_unit_kind() {
  return canonical("A canonical semantic chunk uses the wrong source-unit kind.");
}
CommandError CanonicalError::chunk_unknown_asset() {
  return canonical("A canonical semantic chunk references an unknown visual asset.");
}
CommandError CanonicalError::chunk_element_types() {
  return canonical("A canonical semantic chunk contains invalid element-type metadata.");
}
CommandError CanonicalError::chunk_content_hash() {
  return canonical("A canonical semantic chunk does not match its stable content hash.");
}
CommandError CanonicalError::text_field() {
  return canonical("A canonical document text field is empty, oversized, or contains invalid controls.");
}
CommandError CanonicalError::sha256_identity() {
  return canonical("A canonical record has an invalid SHA-256 identity.");
}
CommandError CanonicalError::media_type() {
  return canonical("A canonical source or asset has an invalid media type.");
}
CommandError CanonicalError::managed_path() {
  return canonical("A canonical source or asset path is not a safe managed relative path.");
}
CommandError CanonicalError::too_many_headings() {
  return canonical("A canonical block contains too many heading ancestors.");
}
CommandError CanonicalError::too_many_attributes() {
  return canonical("Canonical metadata contains too many adapter attributes.");
}
CommandError CanonicalError::too_many_authors() {
  return canonical("Canonical document metadata contains too many authors.");
}
CommandError CanonicalError::unsupported_structure() { return canonical("Unsupported canonical block structure."); }
CommandError CanonicalError::source_bounds() { return canonical("Invalid extractor-space geometry."); }
CommandError CanonicalError::too_many_links() { return canonical("Too many canonical structural links."); }
CommandError CanonicalError::structural_link() { return canonical("Invalid canonical structural link."); }
CommandError CanonicalError::table_on_other_block() { return canonical("Table structure belongs to a table block."); }
CommandError CanonicalError::table_cell_budget() { return canonical("The structured table exceeds its cell budget."); }
CommandError CanonicalError::table_cell_span() { return canonical("A table cell has an invalid span."); }
CommandError CanonicalError::table_cells_overlap() { return canonical("Overlapping table cells are ambiguous."); }
CommandError CanonicalError::table_headers() { return canonical("Table headers do not match its columns."); }
CommandError CanonicalError::table_text_budget() { return canonical("The structured table exceeds its text budget."); }
CommandError CanonicalError::table_projection_budget() {
  return canonical("The table text projection exceeds its budget.");
}

CommandError document_has_no_source_units_error(SourceUnitKind kind) {
  return CommandError(
      "document_has_no_source_units",
      fmt::format("The document did not contain any {} that tamrel could process.", source_unit_kind_plural(kind)));
}

CommandError invalid_document_asset_identity() {
  return error("invalid_document_asset_identity", "A document asset has an invalid stable identity.");
}

CommandError invalid_document_format() {
  return error("invalid_document_format", "The saved document format is not supported by this tamrel build.");
}

CommandError invalid_document_source_unit() {
  return error("invalid_document_source_unit",
               "The saved document source-unit kind is not supported by this tamrel build.");
}

CommandError LocatorError::no_positive_unit_number() {
  return error(locator_code, "A document source locator must contain at least one positive source-unit number.");
}
CommandError LocatorError::too_many_assets() {
  return error(locator_code, "A document source locator references too many visual assets.");
}
CommandError LocatorError::time_range_not_after_start() {
  return error(locator_code, "A timed document source locator must end after it starts.");
}
CommandError LocatorError::invalid_unit_numbers() {
  return error(locator_code, "A document source locator has invalid source-unit numbers.");
}
CommandError LocatorError::unit_outside_document() {
  return error(locator_code, "A semantic source referenced a unit outside the document.");
}
CommandError LocatorError::document_without_units() {
  return error("invalid_document_source", "A document source must contain at least one source unit.");
}
CommandError LocatorError::window_unit_kind() {
  return error(locator_code, "A semantic source window uses the wrong source-unit kind for this document.");
}

CommandError unsupported_semantic_block_role() {
  return error("document_semantic_element_unsupported",
               "The extraction adapter returned an unsupported semantic block role.");
}

CommandError document_text_too_large() {
  return error("document_text_too_large", "The extracted document text exceeds tamrel's 96 MB processing limit.");
}

CommandError document_semantic_content_too_large() {
  return error("document_semantic_content_too_large",
               "The structured document content exceeds tamrel's semantic-processing limit.");
}

CommandError invalid_schedule_time(std::string_view name) {
  return CommandError("invalid_schedule_time", fmt::format("The stored {} is outside the supported date range.", name));
}

CommandError WindowError::no_semantic_content() {
  return error("document_has_no_semantic_content",
               "The document did not contain bounded semantic source windows for analysis.");
}
CommandError WindowError::identity() {
  return error("invalid_document_window_identity",
               "The semantic planner produced duplicate or non-contiguous source-window identities.");
}
CommandError WindowError::chunk_range() {
  return error("invalid_document_window_chunks", "A semantic source window has an invalid chunk range.");
}
CommandError WindowError::content() {
  return error("invalid_document_window_content", "A semantic source window has no bounded source content.");
}
CommandError WindowError::compatibility_range() {
  return error("invalid_document_window_compatibility_range",
               "A semantic source window's compatibility range diverged from its canonical source locator.");
}

CommandError SemanticContentError::identity_version() {
  return error(semantic_content_code, "Unsupported canonical evidence identity version.");
}
CommandError SemanticContentError::image_identity() {
  return error(semantic_content_code, "Image evidence requires a native region identity and pixel proof.");
}
CommandError SemanticContentError::fingerprint_or_image_count() {
  return error(semantic_content_code, "The semantic source fingerprint or image count is invalid.");
}
CommandError SemanticContentError::no_evidence() {
  return error(semantic_content_code, "A semantic source must contain text or image evidence.");
}
CommandError SemanticContentError::owner_mismatch() {
  return error(semantic_content_code, "The semantic source does not match its owning material.");
}
CommandError SemanticContentError::bounded_text(std::string_view label) {
  return CommandError(std::string(semantic_content_code),
                      fmt::format("The {} is empty or exceeds its supported size.", label));
}

CommandError invalid_identifier(std::string_view label) {
  return CommandError("invalid_identifier", fmt::format("The {} identifier is invalid.", label));
}

CommandError learning_topic_parent(std::size_t position) {
  return CommandError("document_learning_plan_invalid",
                      fmt::format("Learning topic {} must reference an earlier parent topic.", position + 1));
}

}  // namespace tamrel::document_canonical
