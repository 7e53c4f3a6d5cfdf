// The error records of the canonical document core, one named constructor per failure, so the
// codes and sentences that tests, stored diagnostics and the front end rely on are written once.
// Every function returns a fresh value; any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/command_error.h"

namespace tamrel::document_canonical {

enum class SourceUnitKind : std::uint8_t;

// Failures of the canonical record and its field rules ("invalid_canonical_document").
struct CanonicalError {
  static CommandError unsupported_schema_version();
  static CommandError source_file_bundle();
  static CommandError unit_count_mismatch();
  static CommandError block_or_asset_limit();
  static CommandError source_file_ordinals();
  static CommandError source_file_paths_and_sizes();
  static CommandError units_not_contiguous();
  static CommandError unit_unknown_source_file();
  static CommandError unit_text_hash();
  static CommandError asset_identities_not_unique();
  static CommandError asset_provenance();
  static CommandError asset_paths_and_sizes();
  static CommandError asset_dimensions();
  static CommandError block_identity();
  static CommandError block_geometry();
  static CommandError block_unknown_asset();
  static CommandError table_projection_mismatch();
  static CommandError block_content_hash();
  static CommandError ocr_confidence();
  static CommandError too_many_chunks();
  static CommandError chunk_identity();
  static CommandError chunk_unit_kind();
  static CommandError chunk_unknown_asset();
  static CommandError chunk_element_types();
  static CommandError chunk_content_hash();
  static CommandError text_field();
  static CommandError sha256_identity();
  static CommandError media_type();
  static CommandError managed_path();
  static CommandError too_many_headings();
  static CommandError too_many_attributes();
  static CommandError too_many_authors();
  // Block structure and structured tables.
  static CommandError unsupported_structure();
  static CommandError source_bounds();
  static CommandError too_many_links();
  static CommandError structural_link();
  static CommandError table_on_other_block();
  static CommandError table_cell_budget();
  static CommandError table_cell_span();
  static CommandError table_cells_overlap();
  static CommandError table_headers();
  static CommandError table_text_budget();
  static CommandError table_projection_budget();
};

// "document_has_no_source_units", naming the unit kind in the plural.
CommandError document_has_no_source_units_error(SourceUnitKind kind);

// "invalid_document_asset_identity".
CommandError invalid_document_asset_identity();

// Stored words that this build does not know.
CommandError invalid_document_format();
CommandError invalid_document_source_unit();

// Source locators ("invalid_document_source_locator", and "invalid_document_source").
struct LocatorError {
  static CommandError no_positive_unit_number();
  static CommandError too_many_assets();
  static CommandError time_range_not_after_start();
  static CommandError invalid_unit_numbers();
  static CommandError unit_outside_document();
  static CommandError document_without_units();
  static CommandError window_unit_kind();
};

// "document_semantic_element_unsupported".
CommandError unsupported_semantic_block_role();

// Extracted text limits.
CommandError document_text_too_large();
CommandError document_semantic_content_too_large();

// "invalid_schedule_time" for the stored time called `name` ("card due time", ...).
CommandError invalid_schedule_time(std::string_view name);

// Semantic source windows.
struct WindowError {
  static CommandError no_semantic_content();
  static CommandError identity();
  static CommandError chunk_range();
  static CommandError content();
  static CommandError compatibility_range();
};

// Semantic source records ("invalid_semantic_content").
struct SemanticContentError {
  static CommandError identity_version();
  static CommandError image_identity();
  static CommandError fingerprint_or_image_count();
  static CommandError no_evidence();
  static CommandError owner_mismatch();
  // "The <label> is empty or exceeds its supported size."
  static CommandError bounded_text(std::string_view label);
};

// "invalid_identifier": "The <label> identifier is invalid."
CommandError invalid_identifier(std::string_view label);

// "document_learning_plan_invalid" for the topic at zero-based `position`.
CommandError learning_topic_parent(std::size_t position);

}  // namespace tamrel::document_canonical
