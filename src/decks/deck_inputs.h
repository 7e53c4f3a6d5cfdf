// Input records of the deck commands: creating, archiving and updating a deck, paging through a
// deck's cards, and arranging the deck library (deck folders and a deck's place in the library
// order). Names are taken as sent, untrimmed; identifiers, revisions, indexes and the card
// query's text, sort and page are judged by the operations (the page query answers
// "invalid_deck_card_page" for a limit outside 1 to 100). The organisation records carry the
// revision of the deck organisation as the front end last read it. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/codec.h"

namespace tamrel {

// `create_deck`.
struct CreateDeckInput {
  std::string name;
  std::optional<std::string> description;
  friend bool operator==(const CreateDeckInput&, const CreateDeckInput&) = default;
};
constexpr auto describe_json(json::For<CreateDeckInput>) {
  return json::record<CreateDeckInput>("CreateDeckInput", json::required("name", &CreateDeckInput::name),
                                       json::optional("description", &CreateDeckInput::description));
}

// `set_deck_archived`.
struct SetDeckArchivedInput {
  std::string deck_id;
  std::int64_t revision = 0;
  bool archived = false;
  friend bool operator==(const SetDeckArchivedInput&, const SetDeckArchivedInput&) = default;
};
constexpr auto describe_json(json::For<SetDeckArchivedInput>) {
  return json::record<SetDeckArchivedInput>("SetDeckArchivedInput",
                                            json::required("deckId", &SetDeckArchivedInput::deck_id),
                                            json::required("revision", &SetDeckArchivedInput::revision),
                                            json::required("archived", &SetDeckArchivedInput::archived));
}

// `update_deck`: what a missing description means for the stored one is the operation's rule.
struct UpdateDeckInput {
  std::string deck_id;
  std::string name;
  std::optional<std::string> description;
  std::int64_t revision = 0;
  friend bool operator==(const UpdateDeckInput&, const UpdateDeckInput&) = default;
};
constexpr auto describe_json(json::For<UpdateDeckInput>) {
  return json::record<UpdateDeckInput>(
      "UpdateDeckInput", json::required("deckId", &UpdateDeckInput::deck_id),
      json::required("name", &UpdateDeckInput::name), json::optional("description", &UpdateDeckInput::description),
      json::required("revision", &UpdateDeckInput::revision));
}

// `list_deck_card_summaries`: one page of a deck's cards. Every member but the deck has a
// default, also when the array form ends early; null is refused for each.
struct DeckCardSummaryQuery {
  std::string deck_id;
  std::string query;
  std::string sort = "created_desc";
  std::int64_t limit = 50;
  std::int64_t offset = 0;
  friend bool operator==(const DeckCardSummaryQuery&, const DeckCardSummaryQuery&) = default;
};
constexpr auto describe_json(json::For<DeckCardSummaryQuery>) {
  return json::record<DeckCardSummaryQuery>(
      "DeckCardSummaryQuery", json::required("deckId", &DeckCardSummaryQuery::deck_id),
      json::defaulted("query", &DeckCardSummaryQuery::query), json::defaulted("sort", &DeckCardSummaryQuery::sort),
      json::defaulted("limit", &DeckCardSummaryQuery::limit), json::defaulted("offset", &DeckCardSummaryQuery::offset));
}

// `create_deck_folder`.
struct CreateDeckFolderInput {
  std::string name;
  std::int64_t expected_organization_revision = 0;
  friend bool operator==(const CreateDeckFolderInput&, const CreateDeckFolderInput&) = default;
};
constexpr auto describe_json(json::For<CreateDeckFolderInput>) {
  return json::record<CreateDeckFolderInput>(
      "CreateDeckFolderInput", json::required("name", &CreateDeckFolderInput::name),
      json::required("expectedOrganizationRevision", &CreateDeckFolderInput::expected_organization_revision));
}

// `update_deck_folder`: a new name.
struct UpdateDeckFolderInput {
  std::string folder_id;
  std::string name;
  std::int64_t revision = 0;
  std::int64_t expected_organization_revision = 0;
  friend bool operator==(const UpdateDeckFolderInput&, const UpdateDeckFolderInput&) = default;
};
constexpr auto describe_json(json::For<UpdateDeckFolderInput>) {
  using R = UpdateDeckFolderInput;
  return json::record<R>("UpdateDeckFolderInput", json::required("folderId", &R::folder_id),
                         json::required("name", &R::name), json::required("revision", &R::revision),
                         json::required("expectedOrganizationRevision", &R::expected_organization_revision));
}

// `delete_deck_folder`.
struct DeleteDeckFolderInput {
  std::string folder_id;
  std::int64_t revision = 0;
  std::int64_t expected_organization_revision = 0;
  friend bool operator==(const DeleteDeckFolderInput&, const DeleteDeckFolderInput&) = default;
};
constexpr auto describe_json(json::For<DeleteDeckFolderInput>) {
  using R = DeleteDeckFolderInput;
  return json::record<R>("DeleteDeckFolderInput", json::required("folderId", &R::folder_id),
                         json::required("revision", &R::revision),
                         json::required("expectedOrganizationRevision", &R::expected_organization_revision));
}

// `move_deck_folder`: the folder's new position.
struct MoveDeckFolderInput {
  std::string folder_id;
  std::int64_t target_index = 0;
  std::int64_t expected_organization_revision = 0;
  friend bool operator==(const MoveDeckFolderInput&, const MoveDeckFolderInput&) = default;
};
constexpr auto describe_json(json::For<MoveDeckFolderInput>) {
  using R = MoveDeckFolderInput;
  return json::record<R>("MoveDeckFolderInput", json::required("folderId", &R::folder_id),
                         json::required("targetIndex", &R::target_index),
                         json::required("expectedOrganizationRevision", &R::expected_organization_revision));
}

// `move_deck_in_library`: no target folder places the deck outside every folder.
struct MoveDeckInLibraryInput {
  std::string deck_id;
  std::optional<std::string> target_folder_id;
  std::int64_t target_index = 0;
  std::int64_t expected_organization_revision = 0;
  friend bool operator==(const MoveDeckInLibraryInput&, const MoveDeckInLibraryInput&) = default;
};
constexpr auto describe_json(json::For<MoveDeckInLibraryInput>) {
  using R = MoveDeckInLibraryInput;
  return json::record<R>("MoveDeckInLibraryInput", json::required("deckId", &R::deck_id),
                         json::optional("targetFolderId", &R::target_folder_id),
                         json::required("targetIndex", &R::target_index),
                         json::required("expectedOrganizationRevision", &R::expected_organization_revision));
}

}  // namespace tamrel
