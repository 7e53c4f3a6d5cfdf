// The input records of the subject commands: creating, renaming, moving and deleting a subject,
// and filing a deck under one. Each is taken under `input` and refuses unknown keys; every field
// is required except the subject and position of a deck's filing, which may be null or absent
// (No subject, last place) but must stand in the array form. Names, revisions and indexes pass
// through unchecked: the operations judge them. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/codec.h"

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

}  // namespace tamrel
