// The input records of the commands that organise the library into subjects: creating,
// renaming, moving and deleting a subject, filing a deck or a document under one, a document's
// study ranges, documents left out of a subject, dismissing an item from the filing review, and
// undoing a deletion. Each is taken under `input` and refuses unknown keys; every field is
// required except the subject and position of a filing move, which may be null or absent (no
// subject, no position) but must stand in the array form. Revisions, indexes and kinds pass
// through unchecked: the operations compare and judge them. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"
#include "ipc/records/source_range_input.h"

namespace tamrel {

// `create_subject`.
struct CreateSubjectInput {
  std::string name;
  std::int64_t expected_library_revision = 0;
  friend bool operator==(const CreateSubjectInput&, const CreateSubjectInput&) = default;
};
constexpr auto describe_json(json::For<CreateSubjectInput>) {
  using R = CreateSubjectInput;
  return json::record<R>("CreateSubjectInput", json::required("name", &R::name),
                         json::required("expectedLibraryRevision", &R::expected_library_revision));
}

// `rename_subject`.
struct RenameSubjectInput {
  std::string subject_id;
  std::string name;
  std::int64_t revision = 0;
  std::int64_t expected_library_revision = 0;
  friend bool operator==(const RenameSubjectInput&, const RenameSubjectInput&) = default;
};
constexpr auto describe_json(json::For<RenameSubjectInput>) {
  using R = RenameSubjectInput;
  return json::record<R>("RenameSubjectInput", json::required("subjectId", &R::subject_id),
                         json::required("name", &R::name), json::required("revision", &R::revision),
                         json::required("expectedLibraryRevision", &R::expected_library_revision));
}

// `move_subject`.
struct MoveSubjectInput {
  std::string subject_id;
  std::int64_t target_index = 0;
  std::int64_t expected_library_revision = 0;
  friend bool operator==(const MoveSubjectInput&, const MoveSubjectInput&) = default;
};
constexpr auto describe_json(json::For<MoveSubjectInput>) {
  using R = MoveSubjectInput;
  return json::record<R>("MoveSubjectInput", json::required("subjectId", &R::subject_id),
                         json::required("targetIndex", &R::target_index),
                         json::required("expectedLibraryRevision", &R::expected_library_revision));
}

// `delete_subject`.
struct DeleteSubjectInput {
  std::string subject_id;
  std::int64_t revision = 0;
  std::int64_t expected_library_revision = 0;
  friend bool operator==(const DeleteSubjectInput&, const DeleteSubjectInput&) = default;
};
constexpr auto describe_json(json::For<DeleteSubjectInput>) {
  using R = DeleteSubjectInput;
  return json::record<R>("DeleteSubjectInput", json::required("subjectId", &R::subject_id),
                         json::required("revision", &R::revision),
                         json::required("expectedLibraryRevision", &R::expected_library_revision));
}

// `move_deck_to_subject`: no subject files the deck outside every subject.
struct MoveDeckToSubjectInput {
  std::string deck_id;
  std::optional<std::string> subject_id;
  std::optional<std::int64_t> target_index;
  std::int64_t expected_library_revision = 0;
  friend bool operator==(const MoveDeckToSubjectInput&, const MoveDeckToSubjectInput&) = default;
};
constexpr auto describe_json(json::For<MoveDeckToSubjectInput>) {
  using R = MoveDeckToSubjectInput;
  return json::record<R>("MoveDeckToSubjectInput", json::required("deckId", &R::deck_id),
                         json::optional("subjectId", &R::subject_id), json::optional("targetIndex", &R::target_index),
                         json::required("expectedLibraryRevision", &R::expected_library_revision));
}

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
