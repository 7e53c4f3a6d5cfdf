#include "subjects/subject_library_view.h"

#include "decks/row_reader.h"
#include "subjects/library_order.h"

namespace tamrel {

// An open item counts while its entity still gives it a label; a retired note copy keeps its
// label after deletion.
Result<std::int64_t> count_filing_review_items(sqlite::Connection& connection) {
  std::int64_t count = 0;
  auto read = for_each_row(
      connection,
      "SELECT COUNT(*) FROM subject_filing_reviews r WHERE r.dismissed_at IS NULL AND (\n"
      "  (r.entity_kind = 'subject' AND EXISTS (SELECT 1 FROM document_collections s WHERE s.id = r.entity_id))\n"
      "  OR (r.entity_kind = 'deck' AND EXISTS (SELECT 1 FROM decks d WHERE d.id = r.entity_id AND d.deleted_at IS NULL))\n"
      "  OR (r.entity_kind = 'document' AND EXISTS (SELECT 1 FROM documents o WHERE o.id = r.entity_id))\n"
      "  OR (r.entity_kind = 'note' AND EXISTS (SELECT 1 FROM notes n WHERE n.id = r.entity_id\n"
      "      AND (n.deleted_at IS NULL OR r.reason = 'sync_edited_retired_copy'))))",
      [&](RowReader& row) { count = row.integer(0); });
  if (!read) return std::unexpected(std::move(read.error()));
  return count;
}

Result<std::vector<SubjectDocumentPlacementDto>> list_document_placements(sqlite::Connection& connection) {
  std::vector<SubjectDocumentPlacementDto> placements;
  auto read = for_each_row(connection,
                           "SELECT id, subject_id FROM documents "
                           "ORDER BY subject_id IS NOT NULL DESC, subject_id, title COLLATE NOCASE, id",
                           [&](RowReader& row) {
                             placements.push_back(SubjectDocumentPlacementDto{row.text(0), row.optional_text(1)});
                           });
  if (!read) return std::unexpected(std::move(read.error()));
  return placements;
}

Result<std::vector<DocumentStudyRangeDto>> list_document_study_ranges(sqlite::Connection& connection,
                                                                      const std::optional<std::string>& document_id) {
  std::vector<DocumentStudyRangeDto> ranges;
  auto read = for_each_row(
      connection,
      "SELECT id, document_id, unit_kind, start_unit, end_unit, source_sha256, created_at FROM document_study_ranges "
      "WHERE ?1 IS NULL OR document_id = ?1 ORDER BY document_id, start_unit, end_unit, id",
      [&](RowReader& row) {
        ranges.push_back(DocumentStudyRangeDto{row.text(0), row.text(1), row.text(2), row.integer(3), row.integer(4),
                                               row.text(5), row.integer(6)});
      },
      document_id);
  if (!read) return std::unexpected(std::move(read.error()));
  return ranges;
}

Result<std::vector<std::string>> list_left_out_document_ids(sqlite::Connection& connection) {
  std::vector<std::string> ids;
  auto read = for_each_row(connection, "SELECT document_id FROM document_study_exclusions ORDER BY document_id",
                           [&](RowReader& row) { ids.push_back(row.text(0)); });
  if (!read) return std::unexpected(std::move(read.error()));
  return ids;
}

Result<SubjectLibraryDto> build_subject_library(sqlite::Connection& connection) {
  SubjectLibraryDto view;
  auto library_revision = read_organization_revision(connection, OrganizationKind::Library);
  if (!library_revision) return std::unexpected(std::move(library_revision.error()));
  view.library_revision = *library_revision;
  auto filing_revision = read_organization_revision(connection, OrganizationKind::DocumentFiling);
  if (!filing_revision) return std::unexpected(std::move(filing_revision.error()));
  view.document_filing_revision = *filing_revision;
  auto subjects = list_subject_rows(connection);
  if (!subjects) return std::unexpected(std::move(subjects.error()));
  view.subjects = std::move(*subjects);
  auto decks = list_library_order_rows(connection);
  if (!decks) return std::unexpected(std::move(decks.error()));
  for (LibraryOrderRow& deck : *decks) {
    view.decks.push_back(SubjectDeckPlacementDto{std::move(deck.deck_id), std::move(deck.subject_id), deck.sort_order});
  }
  auto documents = list_document_placements(connection);
  if (!documents) return std::unexpected(std::move(documents.error()));
  view.documents = std::move(*documents);
  auto ranges = list_document_study_ranges(connection, std::nullopt);
  if (!ranges) return std::unexpected(std::move(ranges.error()));
  view.study_ranges = std::move(*ranges);
  auto left_out = list_left_out_document_ids(connection);
  if (!left_out) return std::unexpected(std::move(left_out.error()));
  view.left_out_document_ids = std::move(*left_out);
  auto check_these = count_filing_review_items(connection);
  if (!check_these) return std::unexpected(std::move(check_these.error()));
  view.check_these_count = *check_these;
  return view;
}

Result<DeckLibraryOrganization> load_library_organization(sqlite::Connection& connection) {
  DeckLibraryOrganization view;
  auto revision = read_organization_revision(connection, OrganizationKind::Library);
  if (!revision) return std::unexpected(std::move(revision.error()));
  view.revision = *revision;
  auto subjects = list_subject_rows(connection);
  if (!subjects) return std::unexpected(std::move(subjects.error()));
  for (SubjectDto& subject : *subjects) {
    view.folders.push_back(DeckFolderDto{std::move(subject.id), std::move(subject.name), subject.sort_order,
                                         subject.created_at, subject.updated_at, subject.revision});
  }
  auto decks = list_library_order_rows(connection);
  if (!decks) return std::unexpected(std::move(decks.error()));
  for (LibraryOrderRow& deck : *decks) {
    view.placements.push_back(DeckPlacementDto{std::move(deck.deck_id), std::move(deck.subject_id), deck.sort_order});
  }
  return view;
}

}  // namespace tamrel
