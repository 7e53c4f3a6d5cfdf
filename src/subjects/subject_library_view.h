// The two read models of the library organization, each read whole: the subject library view
// (`SubjectLibraryDto`: both revisions, subjects, deck and document placements, study ranges,
// left-out documents and the number of open "Check these" items) and the deck library
// organization (`DeckLibraryOrganization`: the same subjects seen as deck folders and the deck
// placements). One statement per list, fixed orders, no transaction of their own: they run on the
// connection the caller holds under the database lock, so no writer lands between the reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/command_error.h"
#include "base/json/codec.h"
#include "database/sqlite/connection.h"
#include "subjects/subject_library_dto.h"

namespace tamrel {

// One subject seen from the deck library (`DeckLibraryFolder` on the wire of that library).
struct DeckFolderDto {
  std::string id;
  std::string name;
  std::int64_t sort_order = 0;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::int64_t revision = 0;
  friend bool operator==(const DeckFolderDto&, const DeckFolderDto&) = default;
};
constexpr auto describe_json(json::For<DeckFolderDto>) {
  using F = DeckFolderDto;
  return json::record<F>("DeckFolderDto", json::required("id", &F::id), json::required("name", &F::name),
                         json::required("sortOrder", &F::sort_order), json::required("createdAt", &F::created_at),
                         json::required("updatedAt", &F::updated_at), json::required("revision", &F::revision));
}

// One deck's place in the deck library (`DeckLibraryPlacement`); no folder under No subject.
struct DeckPlacementDto {
  std::string deck_id;
  std::optional<std::string> folder_id;
  std::int64_t sort_order = 0;
  friend bool operator==(const DeckPlacementDto&, const DeckPlacementDto&) = default;
};
constexpr auto describe_json(json::For<DeckPlacementDto>) {
  using P = DeckPlacementDto;
  return json::record<P>("DeckPlacementDto", json::required("deckId", &P::deck_id),
                         json::optional("folderId", &P::folder_id), json::required("sortOrder", &P::sort_order));
}

struct DeckLibraryOrganization {
  std::int64_t revision = 0;
  std::vector<DeckFolderDto> folders;
  std::vector<DeckPlacementDto> placements;
  friend bool operator==(const DeckLibraryOrganization&, const DeckLibraryOrganization&) = default;
};
constexpr auto describe_json(json::For<DeckLibraryOrganization>) {
  using O = DeckLibraryOrganization;
  return json::record<O>("DeckLibraryOrganization", json::required("revision", &O::revision),
                         json::required("folders", &O::folders), json::required("placements", &O::placements));
}

Result<SubjectLibraryDto> build_subject_library(sqlite::Connection& connection);
Result<DeckLibraryOrganization> load_library_organization(sqlite::Connection& connection);

Result<std::int64_t> count_filing_review_items(sqlite::Connection& connection);
Result<std::vector<SubjectDocumentPlacementDto>> list_document_placements(sqlite::Connection& connection);
// Every range when `document_id` is none.
Result<std::vector<DocumentStudyRangeDto>> list_document_study_ranges(sqlite::Connection& connection,
                                                                      const std::optional<std::string>& document_id);
Result<std::vector<std::string>> list_left_out_document_ids(sqlite::Connection& connection);

}  // namespace tamrel
