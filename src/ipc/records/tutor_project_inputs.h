// Input records of the tutor commands that manage projects, create conversations, change a
// conversation's memory, fetch a figure cited in a tutor turn and look up whether a tutor AI
// profile takes images. Study-scope fields are read, checked and put in canonical order while
// they are decoded (knowledge::StudyScopeField), a refusal ending the record at once. Every record
// refuses unknown keys and has an array form of exactly its field count (null for an optional
// field); identities and revisions pass unchanged for the operations to judge. Plain values; any
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/codec.h"
#include "knowledge/study_scope.h"

namespace tamrel {

// The one change `change_tutor_memory` makes to a conversation's memory.
enum class MemoryAction { enable_history, disable_history, allow_retrieval, deny_retrieval, forget_earlier };
constexpr auto describe_json(json::For<MemoryAction>) {
  return json::enumeration<MemoryAction>("MemoryAction", {{MemoryAction::enable_history, "enable_history"},
                                                          {MemoryAction::disable_history, "disable_history"},
                                                          {MemoryAction::allow_retrieval, "allow_retrieval"},
                                                          {MemoryAction::deny_retrieval, "deny_retrieval"},
                                                          {MemoryAction::forget_earlier, "forget_earlier"}});
}

// `create_tutor_project`.
struct CreateTutorProjectInput {
  std::string operation_id;
  std::string title;
  std::string description;
  std::string instructions;
  knowledge::StudyScope default_scope;
  friend bool operator==(const CreateTutorProjectInput&, const CreateTutorProjectInput&) = default;
};
constexpr auto describe_json(json::For<CreateTutorProjectInput>) {
  using R = CreateTutorProjectInput;
  return json::record<R>("CreateTutorProjectInput", json::required("operationId", &R::operation_id),
                         json::required("title", &R::title), json::required("description", &R::description),
                         json::required("instructions", &R::instructions),
                         json::required<knowledge::StudyScopeField>("defaultScope", &R::default_scope));
}

// `update_tutor_project`: always the whole project, changed or not.
struct UpdateTutorProjectInput {
  std::string operation_id;
  std::string project_id;
  std::int64_t expected_revision = 0;
  std::string title;
  std::string description;
  std::string instructions;
  knowledge::StudyScope default_scope;
  friend bool operator==(const UpdateTutorProjectInput&, const UpdateTutorProjectInput&) = default;
};
constexpr auto describe_json(json::For<UpdateTutorProjectInput>) {
  using R = UpdateTutorProjectInput;
  return json::record<R>("UpdateTutorProjectInput", json::required("operationId", &R::operation_id),
                         json::required("projectId", &R::project_id),
                         json::required("expectedRevision", &R::expected_revision), json::required("title", &R::title),
                         json::required("description", &R::description),
                         json::required("instructions", &R::instructions),
                         json::required<knowledge::StudyScopeField>("defaultScope", &R::default_scope));
}

// `set_tutor_project_archived`: true archives, false restores.
struct SetTutorProjectArchivedInput {
  std::string operation_id;
  std::string project_id;
  std::int64_t expected_revision = 0;
  bool archived = false;
  friend bool operator==(const SetTutorProjectArchivedInput&, const SetTutorProjectArchivedInput&) = default;
};
constexpr auto describe_json(json::For<SetTutorProjectArchivedInput>) {
  using R = SetTutorProjectArchivedInput;
  return json::record<R>("SetTutorProjectArchivedInput", json::required("operationId", &R::operation_id),
                         json::required("projectId", &R::project_id),
                         json::required("expectedRevision", &R::expected_revision),
                         json::required("archived", &R::archived));
}

// `delete_tutor_project`.
struct DeleteTutorProjectInput {
  std::string operation_id;
  std::string project_id;
  std::int64_t expected_revision = 0;
  friend bool operator==(const DeleteTutorProjectInput&, const DeleteTutorProjectInput&) = default;
};
constexpr auto describe_json(json::For<DeleteTutorProjectInput>) {
  using R = DeleteTutorProjectInput;
  return json::record<R>("DeleteTutorProjectInput", json::required("operationId", &R::operation_id),
                         json::required("projectId", &R::project_id),
                         json::required("expectedRevision", &R::expected_revision));
}

// `create_tutor_conversation`: a conversation outside a project names its scope.
struct CreateConversationInput {
  std::string operation_id;
  knowledge::StudyScope scope;
  std::string title;
  friend bool operator==(const CreateConversationInput&, const CreateConversationInput&) = default;
};
constexpr auto describe_json(json::For<CreateConversationInput>) {
  using R = CreateConversationInput;
  return json::record<R>("CreateConversationInput", json::required("operationId", &R::operation_id),
                         json::required<knowledge::StudyScopeField>("scope", &R::scope),
                         json::required("title", &R::title));
}

// `create_tutor_project_conversation`: without a scope the operation takes the project's.
struct CreateProjectConversationInput {
  std::string operation_id;
  std::string project_id;
  std::string title;
  std::optional<knowledge::StudyScope> scope;
  friend bool operator==(const CreateProjectConversationInput&, const CreateProjectConversationInput&) = default;
};
constexpr auto describe_json(json::For<CreateProjectConversationInput>) {
  using R = CreateProjectConversationInput;
  return json::record<R>("CreateProjectConversationInput", json::required("operationId", &R::operation_id),
                         json::required("projectId", &R::project_id), json::required("title", &R::title),
                         json::optional<knowledge::StudyScopeField>("scope", &R::scope));
}

// `change_tutor_memory`.
struct ChangeTutorMemoryInput {
  std::string operation_id;
  std::string conversation_id;
  std::int64_t expected_revision = 0;
  MemoryAction action = MemoryAction::enable_history;
  friend bool operator==(const ChangeTutorMemoryInput&, const ChangeTutorMemoryInput&) = default;
};
constexpr auto describe_json(json::For<ChangeTutorMemoryInput>) {
  using R = ChangeTutorMemoryInput;
  return json::record<R>("ChangeTutorMemoryInput", json::required("operationId", &R::operation_id),
                         json::required("conversationId", &R::conversation_id),
                         json::required("expectedRevision", &R::expected_revision),
                         json::required("action", &R::action));
}

// `get_tutor_figure`.
struct TutorFigureInput {
  std::string turn_id;
  std::string document_id;
  std::string figure_id;
  friend bool operator==(const TutorFigureInput&, const TutorFigureInput&) = default;
};
constexpr auto describe_json(json::For<TutorFigureInput>) {
  using R = TutorFigureInput;
  return json::record<R>("TutorFigureInput", json::required("turnId", &R::turn_id),
                         json::required("documentId", &R::document_id), json::required("figureId", &R::figure_id));
}

// `get_tutor_image_input`: `{}` asks about no profile in particular.
struct TutorImageInputQuery {
  std::optional<std::string> profile_id;
  friend bool operator==(const TutorImageInputQuery&, const TutorImageInputQuery&) = default;
};
constexpr auto describe_json(json::For<TutorImageInputQuery>) {
  return json::record<TutorImageInputQuery>("TutorImageInputQuery",
                                            json::optional("profileId", &TutorImageInputQuery::profile_id));
}

}  // namespace tamrel
