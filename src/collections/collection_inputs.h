// Input records of the document collection commands: creating, renaming and deleting a
// collection, adding, moving and removing a document's membership, and setting a membership's
// source ranges. The mutating records carry the revision of what they change (`revision`) and
// of the whole collection organisation as last read (`expectedOrganizationRevision`); both are
// checked by the operations, as are names and identifiers. Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json/codec.h"
#include "ipc/records/source_range_input.h"

namespace tamrel {

// `create_document_collection`.
struct CreateDocumentCollectionInput {
  std::string operation_id;
  std::string name;
  std::int64_t expected_organization_revision = 0;
  friend bool operator==(const CreateDocumentCollectionInput&, const CreateDocumentCollectionInput&) = default;
};
constexpr auto describe_json(json::For<CreateDocumentCollectionInput>) {
  using R = CreateDocumentCollectionInput;
  return json::record<R>("CreateDocumentCollectionInput", json::required("operationId", &R::operation_id),
                         json::required("name", &R::name),
                         json::required("expectedOrganizationRevision", &R::expected_organization_revision));
}

// `update_document_collection`: a new name.
struct UpdateDocumentCollectionInput {
  std::string operation_id;
  std::string collection_id;
  std::string name;
  std::int64_t revision = 0;
  std::int64_t expected_organization_revision = 0;
  friend bool operator==(const UpdateDocumentCollectionInput&, const UpdateDocumentCollectionInput&) = default;
};
constexpr auto describe_json(json::For<UpdateDocumentCollectionInput>) {
  using R = UpdateDocumentCollectionInput;
  return json::record<R>("UpdateDocumentCollectionInput", json::required("operationId", &R::operation_id),
                         json::required("collectionId", &R::collection_id), json::required("name", &R::name),
                         json::required("revision", &R::revision),
                         json::required("expectedOrganizationRevision", &R::expected_organization_revision));
}

// `delete_document_collection`.
struct DeleteDocumentCollectionInput {
  std::string operation_id;
  std::string collection_id;
  std::int64_t revision = 0;
  std::int64_t expected_organization_revision = 0;
  friend bool operator==(const DeleteDocumentCollectionInput&, const DeleteDocumentCollectionInput&) = default;
};
constexpr auto describe_json(json::For<DeleteDocumentCollectionInput>) {
  using R = DeleteDocumentCollectionInput;
  return json::record<R>("DeleteDocumentCollectionInput", json::required("operationId", &R::operation_id),
                         json::required("collectionId", &R::collection_id), json::required("revision", &R::revision),
                         json::required("expectedOrganizationRevision", &R::expected_organization_revision));
}

// `add_document_collection_membership`: a document joins a collection.
struct AddDocumentCollectionMembershipInput {
  std::string operation_id;
  std::string collection_id;
  std::string document_id;
  std::int64_t expected_organization_revision = 0;
  friend bool operator==(const AddDocumentCollectionMembershipInput&,
                         const AddDocumentCollectionMembershipInput&) = default;
};
constexpr auto describe_json(json::For<AddDocumentCollectionMembershipInput>) {
  using R = AddDocumentCollectionMembershipInput;
  return json::record<R>("AddDocumentCollectionMembershipInput", json::required("operationId", &R::operation_id),
                         json::required("collectionId", &R::collection_id),
                         json::required("documentId", &R::document_id),
                         json::required("expectedOrganizationRevision", &R::expected_organization_revision));
}

// `move_document_collection_membership`: a membership moves to another collection.
struct MoveDocumentCollectionMembershipInput {
  std::string operation_id;
  std::string membership_id;
  std::string target_collection_id;
  std::int64_t revision = 0;
  std::int64_t expected_organization_revision = 0;
  friend bool operator==(const MoveDocumentCollectionMembershipInput&,
                         const MoveDocumentCollectionMembershipInput&) = default;
};
constexpr auto describe_json(json::For<MoveDocumentCollectionMembershipInput>) {
  using R = MoveDocumentCollectionMembershipInput;
  return json::record<R>("MoveDocumentCollectionMembershipInput", json::required("operationId", &R::operation_id),
                         json::required("membershipId", &R::membership_id),
                         json::required("targetCollectionId", &R::target_collection_id),
                         json::required("revision", &R::revision),
                         json::required("expectedOrganizationRevision", &R::expected_organization_revision));
}

// `remove_document_collection_membership`.
struct RemoveDocumentCollectionMembershipInput {
  std::string operation_id;
  std::string membership_id;
  std::int64_t revision = 0;
  std::int64_t expected_organization_revision = 0;
  friend bool operator==(const RemoveDocumentCollectionMembershipInput&,
                         const RemoveDocumentCollectionMembershipInput&) = default;
};
constexpr auto describe_json(json::For<RemoveDocumentCollectionMembershipInput>) {
  using R = RemoveDocumentCollectionMembershipInput;
  return json::record<R>("RemoveDocumentCollectionMembershipInput", json::required("operationId", &R::operation_id),
                         json::required("membershipId", &R::membership_id), json::required("revision", &R::revision),
                         json::required("expectedOrganizationRevision", &R::expected_organization_revision));
}

// `set_document_collection_ranges`: the membership's ranges are replaced by these.
struct SetDocumentCollectionRangesInput {
  std::string operation_id;
  std::string membership_id;
  std::vector<SourceRangeInput> ranges;
  std::int64_t revision = 0;
  std::int64_t expected_organization_revision = 0;
  friend bool operator==(const SetDocumentCollectionRangesInput&, const SetDocumentCollectionRangesInput&) = default;
};
constexpr auto describe_json(json::For<SetDocumentCollectionRangesInput>) {
  using R = SetDocumentCollectionRangesInput;
  return json::record<R>("SetDocumentCollectionRangesInput", json::required("operationId", &R::operation_id),
                         json::required("membershipId", &R::membership_id), json::required("ranges", &R::ranges),
                         json::required("revision", &R::revision),
                         json::required("expectedOrganizationRevision", &R::expected_organization_revision));
}

}  // namespace tamrel
