// The input records of the filing commands not built yet: filing a document under a subject, a
// document's study ranges, documents left out of a subject, dismissing an item from the filing
// review, and undoing a deletion (the subject commands' own records are in
// subjects/subject_inputs.h). Each is taken under `input` and refuses unknown keys; every field
// is required except the subject of a filing move, which may be null or absent (no subject) but
// must stand in the array form. Revisions, indexes and kinds pass
// through unchecked: the operations compare and judge them. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"
#include "ipc/records/source_range_input.h"

namespace tamrel {

// `move_document_to_subject`: no subject files the document outside every subject.
struct MoveDocumentToSubjectInput {
  std::string document_id;
  std::optional<std::string> subject_id;
  std::int64_t expected_document_filing_revision = 0;
  friend bool operator==(const MoveDocumentToSubjectInput&, const MoveDocumentToSubjectInput&) = default;
};
constexpr auto describe_json(json::For<MoveDocumentToSubjectInput>) {
  using R = MoveDocumentToSubjectInput;
  return json::record<R>("MoveDocumentToSubjectInput", json::required("documentId", &R::document_id),
                         json::optional("subjectId", &R::subject_id),
                         json::required("expectedDocumentFilingRevision", &R::expected_document_filing_revision));
}

// `set_document_study_ranges`: the ranges in the order given; an empty list clears them.
struct SetDocumentStudyRangesInput {
  std::string document_id;
  std::vector<SourceRangeInput> ranges;
  std::int64_t expected_document_filing_revision = 0;
  friend bool operator==(const SetDocumentStudyRangesInput&, const SetDocumentStudyRangesInput&) = default;
};
constexpr auto describe_json(json::For<SetDocumentStudyRangesInput>) {
  using R = SetDocumentStudyRangesInput;
  return json::record<R>("SetDocumentStudyRangesInput", json::required("documentId", &R::document_id),
                         json::required("ranges", &R::ranges),
                         json::required("expectedDocumentFilingRevision", &R::expected_document_filing_revision));
}

// `set_subject_left_out_documents`.
struct SetSubjectLeftOutDocumentsInput {
  std::string subject_id;
  std::vector<std::string> document_ids;
  std::int64_t expected_document_filing_revision = 0;
  friend bool operator==(const SetSubjectLeftOutDocumentsInput&, const SetSubjectLeftOutDocumentsInput&) = default;
};
constexpr auto describe_json(json::For<SetSubjectLeftOutDocumentsInput>) {
  using R = SetSubjectLeftOutDocumentsInput;
  return json::record<R>("SetSubjectLeftOutDocumentsInput", json::required("subjectId", &R::subject_id),
                         json::required("documentIds", &R::document_ids),
                         json::required("expectedDocumentFilingRevision", &R::expected_document_filing_revision));
}

// `dismiss_subject_filing_review`: `entityKind` is plain text here.
struct DismissSubjectFilingReviewInput {
  std::string entity_kind;
  std::string entity_id;
  friend bool operator==(const DismissSubjectFilingReviewInput&, const DismissSubjectFilingReviewInput&) = default;
};
constexpr auto describe_json(json::For<DismissSubjectFilingReviewInput>) {
  using R = DismissSubjectFilingReviewInput;
  return json::record<R>("DismissSubjectFilingReviewInput", json::required("entityKind", &R::entity_kind),
                         json::required("entityId", &R::entity_id));
}

// `undo_deletion`: the token is opaque here; the deletion that issued it reads it.
struct UndoDeletionInput {
  std::string undo_token;
  friend bool operator==(const UndoDeletionInput&, const UndoDeletionInput&) = default;
};
constexpr auto describe_json(json::For<UndoDeletionInput>) {
  return json::record<UndoDeletionInput>("UndoDeletionInput",
                                         json::required("undoToken", &UndoDeletionInput::undo_token));
}

}  // namespace tamrel
