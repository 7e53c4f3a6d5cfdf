#include "database/public_migration_table.h"

namespace tamrel::database {

constinit const std::array<PublicMigration, 30> PUBLIC_MIGRATIONS{{
    {1, "public_baseline", {}, {}, false},
    {2, "canonical_documents", {}, {}, false},
    {3, "tovrin_document_adapters", {}, {}, false},
    {4, "study_guides_and_learning_topics", {}, {}, false},
    {5, "study_guide_pdf_exports", {}, {}, false},
    {6, "document_citations", {}, {}, false},
    {7, "document_artifact_metadata", {}, {}, false},
    {8, "ai_profile_reasoning", {}, {}, false},
    {9, "anki_apkg_staging", {}, {}, false},
    {10, "semantic_tutor", {}, {}, false},
    {11, "semantic_lifecycle", {}, {}, false},
    {12, "semantic_eviction_queue", {}, {}, false},
    {13, "provider_multi_model", {}, {}, false},
    {14, "native_knowledge_evidence", {}, {}, false},
    {15, "interactive_questions", {}, {}, true},
    {16, "assessment_generation", {}, {}, false},
    {17, "generation_reports", {}, {}, false},
    {18, "canonical_evidence", {}, {}, false},
    {19, "image_sets", {}, {}, false},
    {20, "image_extraction", {}, {}, false},
    {21, "image_source_edits", {}, {}, true},
    {22, "document_collections", {}, {}, false},
    {23, "collection_synthesis", {}, {}, false},
    {24, "study_targets", {}, {}, false},
    {25, "tutor_projects", {}, {}, false},
    {26, "single_level_document_collections", {}, {}, false},
    {27, "generation_reuse_and_usage", {}, {}, false},
    {28, "collection_reduction_request_identity", {}, {}, false},
    {29, "remove_document_collection_archiving", {}, {}, false},
    {30, "generation_operation_outcomes", {}, {}, false},
}};

bool public_migration_texts_present(PublicMigrationTable migrations) {
  for (const PublicMigration& migration : migrations) {
    if (migration.sql.empty() || migration.checksum.size() != 64) return false;
  }
  return !migrations.empty();
}

}  // namespace tamrel::database
