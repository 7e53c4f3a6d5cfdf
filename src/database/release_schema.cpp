#include "database/release_schema.h"

#include "database/embedded_library_schema.h"

namespace tamrel::database {
namespace {

struct MigrationLabel {
  std::int64_t version;
  std::string_view name;
  std::string_view label;
};

// Names and message labels of the release migrations; the embedded files must carry the same
// names in the same order (checked below at compile time).
constexpr std::array<MigrationLabel, 25> kLabels{{
    {2, "selection_deck_operations", "selection-deck receipt"},
    {3, "deck_merge_operations", "deck-merge receipt"},
    {4, "study_target_generation_instructions", "StudyTarget generation-instruction"},
    {5, "review_event_scheduler_context", "review scheduler-context"},
    {6, "subjects", "subjects"},
    {7, "study_activity", "study activity"},
    {8, "document_annotations", "document annotation"},
    {9, "lessons", "lesson"},
    {10, "note_annotation_sources", "card mark link"},
    {11, "lesson_narration", "lesson narration"},
    {12, "study_guide_reading", "study guide reading"},
    {13, "lecture_exports", "lecture export"},
    {14, "annotated_pdf_exports", "annotated PDF export"},
    {15, "lecture_scripts", "lecture script"},
    {16, "speech_voices", "saved voice"},
    {17, "podcasts", "podcast"},
    {18, "notebooks", "notebook"},
    {19, "document_figures", "document figures"},
    {20, "notebook_assets", "notebook image"},
    {21, "material_ink", "material ink"},
    {22, "document_study_exclusions", "document study exclusions"},
    {23, "note_folders", "Notes folders"},
    {24, "tutor_turn_versions", "Tutor answer versions"},
    {25, "tutor_attachments", "Tutor attachments"},
    {26, "notebook_boards", "notebook boards"},
}};

static_assert(embedded::release_migration_count == kLabels.size(),
              "src/database/schema/release must hold one file per release migration 2 to 26");

constexpr bool embedded_files_match_labels() {
  for (std::size_t i = 0; i < kLabels.size(); ++i) {
    if (embedded::release_migrations[i].version != kLabels[i].version) return false;
    if (embedded::release_migrations[i].name != kLabels[i].name) return false;
  }
  return true;
}
static_assert(embedded_files_match_labels(),
              "release migration files must be named <NN>_<name>.sql as the release lineage lists them");

constexpr std::array<ReleaseMigration, 25> build_migrations() {
  std::array<ReleaseMigration, 25> migrations{};
  for (std::size_t i = 0; i < kLabels.size(); ++i) {
    const auto& file = embedded::release_migrations[i];
    migrations[i] = ReleaseMigration{file.version, file.name, kLabels[i].label, file.sql, file.checksum};
  }
  return migrations;
}

}  // namespace

constinit const std::string_view RELEASE_BASELINE_SQL = embedded::release_baseline_sql;
constinit const std::string_view RELEASE_BASELINE_CHECKSUM = embedded::release_baseline_checksum;
constinit const std::array<ReleaseMigration, 25> RELEASE_MIGRATIONS = build_migrations();

const ReleaseMigration* find_release_migration(std::int64_t version) {
  return built_in_release_catalogue().find(version);
}

const ReleaseMigration* ReleaseCatalogue::find(std::int64_t version) const {
  for (const ReleaseMigration& migration : migrations) {
    if (migration.version == version) return &migration;
  }
  return nullptr;
}

const ReleaseCatalogue& built_in_release_catalogue() {
  static const ReleaseCatalogue catalogue{RELEASE_BASELINE_SQL, RELEASE_BASELINE_CHECKSUM, RELEASE_MIGRATIONS};
  return catalogue;
}

}  // namespace tamrel::database
