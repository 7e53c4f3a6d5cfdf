#include "study_materials/collection_overlays.h"

#include "database/identifiers.h"
#include "database/sqlite_error_mapping.h"
#include "study_materials/study_target_errors.h"
#include "workload/current_time.h"

namespace tamrel {

Result<void> discard_collection_overlay(const database::Database& database,
                                        const DiscardCollectionStudyGuideOverlayInput& input) {
  if (auto valid = database::validate_identifier(input.collection_id, "document collection"); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  if (auto valid = database::validate_identifier(input.overlay_id, "collection study-guide overlay"); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  if (input.revision < 1) return std::unexpected(study_target_errors::invalid_overlay_revision());
  auto now = current_unix_ms();
  if (!now) return std::unexpected(std::move(now.error()));

  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<void> {
    auto statement = connection.prepare(
        "UPDATE study_target_guide_overlays SET state = 'discarded', revision = revision + 1, updated_at = ?4 "
        "WHERE id = ?1 AND revision = ?3 AND target_id IN "
        "(SELECT id FROM study_targets WHERE target_kind = 'collection' AND collection_id = ?2)");
    if (!statement) return std::unexpected(database::database_error(statement.error()));
    if (auto bound = statement->bind_all(input.overlay_id, input.collection_id, input.revision, *now); !bound) {
      return std::unexpected(database::database_error(bound.error()));
    }
    auto changed = statement->execute();
    if (!changed) return std::unexpected(database::database_error(changed.error()));
    if (*changed == 0) return std::unexpected(study_target_errors::overlay_changed());
    return {};
  });
}

}  // namespace tamrel
