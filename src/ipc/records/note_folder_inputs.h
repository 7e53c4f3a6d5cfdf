// The input records of the commands that organise notebooks into note folders and pin them, and
// of the lookup of a semantic source's citation. Each is taken under `input`, refuses unknown
// keys and checks nothing beyond the JSON kind of its values: names, nesting and the form of a
// content fingerprint are the operations'. A new folder's parent may be left off the end of the
// array form (top level); a notebook's folder must stand there, null for none. Plain values;
// any thread.
#pragma once

#include <optional>
#include <string>

#include "base/json/codec.h"

namespace tamrel {

// `create_note_folder`: no parent creates it at the top level.
struct CreateNoteFolderInput {
  std::string name;
  std::optional<std::string> parent_id;
  friend bool operator==(const CreateNoteFolderInput&, const CreateNoteFolderInput&) = default;
};
constexpr auto describe_json(json::For<CreateNoteFolderInput>) {
  using R = CreateNoteFolderInput;
  return json::record<R>("CreateNoteFolderInput", json::required("name", &R::name),
                         json::optional_with_default("parentId", &R::parent_id));
}

// `rename_note_folder`.
struct RenameNoteFolderInput {
  std::string folder_id;
  std::string name;
  friend bool operator==(const RenameNoteFolderInput&, const RenameNoteFolderInput&) = default;
};
constexpr auto describe_json(json::For<RenameNoteFolderInput>) {
  using R = RenameNoteFolderInput;
  return json::record<R>("RenameNoteFolderInput", json::required("folderId", &R::folder_id),
                         json::required("name", &R::name));
}

// `delete_note_folder`.
struct NoteFolderInput {
  std::string folder_id;
  friend bool operator==(const NoteFolderInput&, const NoteFolderInput&) = default;
};
constexpr auto describe_json(json::For<NoteFolderInput>) {
  return json::record<NoteFolderInput>("NoteFolderInput", json::required("folderId", &NoteFolderInput::folder_id));
}

// `put_notebook_in_folder`: no folder takes the notebook out of any.
struct PutNotebookInFolderInput {
  std::string notebook_id;
  std::optional<std::string> folder_id;
  friend bool operator==(const PutNotebookInFolderInput&, const PutNotebookInFolderInput&) = default;
};
constexpr auto describe_json(json::For<PutNotebookInFolderInput>) {
  using R = PutNotebookInFolderInput;
  return json::record<R>("PutNotebookInFolderInput", json::required("notebookId", &R::notebook_id),
                         json::optional("folderId", &R::folder_id));
}

// `pin_notebook`.
struct PinNotebookInput {
  std::string notebook_id;
  bool pinned = false;
  friend bool operator==(const PinNotebookInput&, const PinNotebookInput&) = default;
};
constexpr auto describe_json(json::For<PinNotebookInput>) {
  using R = PinNotebookInput;
  return json::record<R>("PinNotebookInput", json::required("notebookId", &R::notebook_id),
                         json::required("pinned", &R::pinned));
}

// `get_semantic_source_citation`: the source and the fingerprint of the content cited.
struct CitationInput {
  std::string source_id;
  std::string content_hash;
  friend bool operator==(const CitationInput&, const CitationInput&) = default;
};
constexpr auto describe_json(json::For<CitationInput>) {
  using R = CitationInput;
  return json::record<R>("CitationInput", json::required("sourceId", &R::source_id),
                         json::required("contentHash", &R::content_hash));
}

}  // namespace tamrel
