// The input records of the commands that read or change one tutor conversation: renaming it,
// moving it into a project, archiving or restoring it, reading a page of its turns, and
// deleting it. Each is taken under `input`, refuses unknown keys and must stand in full in the
// array form (null for an optional member). Idempotency by `operationId`, the revision checks,
// title rules and paging are the operations'. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/codec.h"

namespace tamrel {

// `rename_tutor_conversation`.
struct RenameConversationInput {
  std::string operation_id;
  std::string conversation_id;
  std::int64_t expected_organization_revision = 0;
  std::string title;
  friend bool operator==(const RenameConversationInput&, const RenameConversationInput&) = default;
};
constexpr auto describe_json(json::For<RenameConversationInput>) {
  using R = RenameConversationInput;
  return json::record<R>("RenameConversationInput", json::required("operationId", &R::operation_id),
                         json::required("conversationId", &R::conversation_id),
                         json::required("expectedOrganizationRevision", &R::expected_organization_revision),
                         json::required("title", &R::title));
}

// `move_tutor_conversation`: no project moves it out of any; `applyProjectDefault` says whether
// the target project's default applies to the moved conversation.
struct MoveConversationInput {
  std::string operation_id;
  std::string conversation_id;
  std::int64_t expected_organization_revision = 0;
  std::optional<std::string> project_id;
  bool apply_project_default = false;
  friend bool operator==(const MoveConversationInput&, const MoveConversationInput&) = default;
};
constexpr auto describe_json(json::For<MoveConversationInput>) {
  using R = MoveConversationInput;
  return json::record<R>("MoveConversationInput", json::required("operationId", &R::operation_id),
                         json::required("conversationId", &R::conversation_id),
                         json::required("expectedOrganizationRevision", &R::expected_organization_revision),
                         json::optional("projectId", &R::project_id),
                         json::required("applyProjectDefault", &R::apply_project_default));
}

// `set_tutor_conversation_archived`: true archives, false restores.
struct SetConversationArchivedInput {
  std::string operation_id;
  std::string conversation_id;
  std::int64_t expected_organization_revision = 0;
  bool archived = false;
  friend bool operator==(const SetConversationArchivedInput&, const SetConversationArchivedInput&) = default;
};
constexpr auto describe_json(json::For<SetConversationArchivedInput>) {
  using R = SetConversationArchivedInput;
  return json::record<R>("SetConversationArchivedInput", json::required("operationId", &R::operation_id),
                         json::required("conversationId", &R::conversation_id),
                         json::required("expectedOrganizationRevision", &R::expected_organization_revision),
                         json::required("archived", &R::archived));
}

// `get_tutor_conversation`: the page of turns that ends before `beforeSequence`; none for the
// latest page.
struct ConversationPageInput {
  std::string conversation_id;
  std::optional<std::int64_t> before_sequence;
  friend bool operator==(const ConversationPageInput&, const ConversationPageInput&) = default;
};
constexpr auto describe_json(json::For<ConversationPageInput>) {
  using R = ConversationPageInput;
  return json::record<R>("ConversationPageInput", json::required("conversationId", &R::conversation_id),
                         json::optional("beforeSequence", &R::before_sequence));
}

// `delete_tutor_conversation`.
struct DeleteConversationInput {
  std::string operation_id;
  std::string conversation_id;
  std::int64_t expected_revision = 0;
  std::int64_t expected_organization_revision = 0;
  friend bool operator==(const DeleteConversationInput&, const DeleteConversationInput&) = default;
};
constexpr auto describe_json(json::For<DeleteConversationInput>) {
  using R = DeleteConversationInput;
  return json::record<R>("DeleteConversationInput", json::required("operationId", &R::operation_id),
                         json::required("conversationId", &R::conversation_id),
                         json::required("expectedRevision", &R::expected_revision),
                         json::required("expectedOrganizationRevision", &R::expected_organization_revision));
}

}  // namespace tamrel
