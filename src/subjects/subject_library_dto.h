// The subject library view (`NativeSubjectLibrary` on the wire) and the records inside it: the
// subjects, where every deck and every document is filed, the study ranges, the left-out
// documents and the number of open "Check these" items. `get_subject_library` answers it, and so
// does every subject and filing command after its change committed.
//
// JSON: each record writes its members in the order declared below, always; a document or deck
// under No subject has `subjectId` null. Plain data; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

// One subject (`NativeSubject`): the columns of its `document_collections` row.
struct SubjectDto {
  std::string id;
  std::string name;
  std::int64_t sort_order = 0;
  std::int64_t created_at = 0;  // Unix ms
  std::int64_t updated_at = 0;  // Unix ms
  std::int64_t revision = 0;

  friend bool operator==(const SubjectDto&, const SubjectDto&) = default;
};

constexpr auto describe_json(json::For<SubjectDto>) {
  using S = SubjectDto;
  return json::record<S>("SubjectDto", json::required("id", &S::id), json::required("name", &S::name),
                         json::required("sortOrder", &S::sort_order),
                         json::required("createdAt", &S::created_at),
                         json::required("updatedAt", &S::updated_at), json::required("revision", &S::revision));
}

// Where one deck is filed (`NativeSubjectDeckPlacement`).
struct SubjectDeckPlacementDto {
  std::string deck_id;
  std::optional<std::string> subject_id;  // none under No subject
  std::int64_t sort_order = 0;

  friend bool operator==(const SubjectDeckPlacementDto&, const SubjectDeckPlacementDto&) = default;
};

constexpr auto describe_json(json::For<SubjectDeckPlacementDto>) {
  using P = SubjectDeckPlacementDto;
  return json::record<P>("SubjectDeckPlacementDto", json::required("deckId", &P::deck_id),
                         json::optional("subjectId", &P::subject_id),
                         json::required("sortOrder", &P::sort_order));
}

// Where one document is filed (`NativeSubjectDocumentPlacement`).
struct SubjectDocumentPlacementDto {
  std::string document_id;
  std::optional<std::string> subject_id;  // none under No subject

  friend bool operator==(const SubjectDocumentPlacementDto&, const SubjectDocumentPlacementDto&) = default;
};

constexpr auto describe_json(json::For<SubjectDocumentPlacementDto>) {
  using P = SubjectDocumentPlacementDto;
  return json::record<P>("SubjectDocumentPlacementDto", json::required("documentId", &P::document_id),
                         json::optional("subjectId", &P::subject_id));
}

// One study range of a document (`NativeDocumentStudyRange`): its `document_study_ranges` row.
struct DocumentStudyRangeDto {
  std::string id;
  std::string document_id;
  std::string unit_kind;
  std::int64_t start_unit = 0;
  std::int64_t end_unit = 0;
  std::string source_sha256;  // lower-case hexadecimal SHA-256
  std::int64_t created_at = 0;

  friend bool operator==(const DocumentStudyRangeDto&, const DocumentStudyRangeDto&) = default;
};

constexpr auto describe_json(json::For<DocumentStudyRangeDto>) {
  using R = DocumentStudyRangeDto;
  return json::record<R>("DocumentStudyRangeDto", json::required("id", &R::id),
                         json::required("documentId", &R::document_id),
                         json::required("unitKind", &R::unit_kind),
                         json::required("startUnit", &R::start_unit), json::required("endUnit", &R::end_unit),
                         json::required("sourceSha256", &R::source_sha256),
                         json::required("createdAt", &R::created_at));
}

struct SubjectLibraryDto {
  std::int64_t library_revision = 0;
  std::int64_t document_filing_revision = 0;
  std::vector<SubjectDto> subjects;
  std::vector<SubjectDeckPlacementDto> decks;
  std::vector<SubjectDocumentPlacementDto> documents;
  std::vector<DocumentStudyRangeDto> study_ranges;
  std::vector<std::string> left_out_document_ids;
  std::int64_t check_these_count = 0;

  friend bool operator==(const SubjectLibraryDto&, const SubjectLibraryDto&) = default;
};

constexpr auto describe_json(json::For<SubjectLibraryDto>) {
  using L = SubjectLibraryDto;
  return json::record<L>("SubjectLibraryDto", json::required("libraryRevision", &L::library_revision),
                         json::required("documentFilingRevision", &L::document_filing_revision),
                         json::required("subjects", &L::subjects), json::required("decks", &L::decks),
                         json::required("documents", &L::documents),
                         json::required("studyRanges", &L::study_ranges),
                         json::required("leftOutDocumentIds", &L::left_out_document_ids),
                         json::required("checkTheseCount", &L::check_these_count));
}


}  // namespace tamrel
