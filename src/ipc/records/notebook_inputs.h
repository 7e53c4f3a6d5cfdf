// The input records of the notebook and notebook-page commands, and the three enumerations that
// describe a page: its paper pattern, its format and whether it is an ordinary page or a board.
// Each record is taken under `input` and refuses unknown keys. Titles, positions and the
// existence of notebooks, subjects and pages are the notebook operations' checks. A page's
// layout is "page" unless given, also when the array form leaves it off; the paper and format
// of a new page may be none, and the operation then decides them. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"
#include "notebooks/notebook_item_change.h"
#include "notebooks/notebook_pdf_input.h"  // PageSize

namespace tamrel {

enum class Paper { blank, lined, grid, dots };
constexpr auto describe_json(json::For<Paper>) {
  return json::enumeration<Paper>(
      "Paper", {{Paper::blank, "blank"}, {Paper::lined, "lined"}, {Paper::grid, "grid"}, {Paper::dots, "dots"}});
}

enum class PageLayout { page, board };
constexpr auto describe_json(json::For<PageLayout>) {
  return json::enumeration<PageLayout>("PageLayout", {{PageLayout::page, "page"}, {PageLayout::board, "board"}});
}

// `create_notebook`: no subject means the notebook belongs to none.
struct CreateNotebookInput {
  std::string title;
  std::optional<std::string> subject_id;
  Paper paper = Paper::blank;
  PageSize page_size = PageSize::letter;
  PageLayout layout = PageLayout::page;
  friend bool operator==(const CreateNotebookInput&, const CreateNotebookInput&) = default;
};
constexpr auto describe_json(json::For<CreateNotebookInput>) {
  using R = CreateNotebookInput;
  return json::record<R>("CreateNotebookInput", json::required("title", &R::title),
                         json::optional("subjectId", &R::subject_id), json::required("paper", &R::paper),
                         json::required("pageSize", &R::page_size), json::defaulted("layout", &R::layout));
}

// `get_notebook` and `delete_notebook`.
struct NotebookInput {
  std::string notebook_id;
  friend bool operator==(const NotebookInput&, const NotebookInput&) = default;
};
constexpr auto describe_json(json::For<NotebookInput>) {
  return json::record<NotebookInput>("NotebookInput", json::required("notebookId", &NotebookInput::notebook_id));
}

// `rename_notebook`.
struct RenameNotebookInput {
  std::string notebook_id;
  std::string title;
  friend bool operator==(const RenameNotebookInput&, const RenameNotebookInput&) = default;
};
constexpr auto describe_json(json::For<RenameNotebookInput>) {
  using R = RenameNotebookInput;
  return json::record<R>("RenameNotebookInput", json::required("notebookId", &R::notebook_id),
                         json::required("title", &R::title));
}

// `move_notebook_to_subject`: no subject takes the notebook out of any.
struct MoveNotebookToSubjectInput {
  std::string notebook_id;
  std::optional<std::string> subject_id;
  friend bool operator==(const MoveNotebookToSubjectInput&, const MoveNotebookToSubjectInput&) = default;
};
constexpr auto describe_json(json::For<MoveNotebookToSubjectInput>) {
  using R = MoveNotebookToSubjectInput;
  return json::record<R>("MoveNotebookToSubjectInput", json::required("notebookId", &R::notebook_id),
                         json::optional("subjectId", &R::subject_id));
}

// `add_notebook_page`.
struct AddNotebookPageInput {
  std::string notebook_id;
  std::int64_t position = 0;
  std::optional<Paper> paper;
  std::optional<PageSize> page_size;
  PageLayout layout = PageLayout::page;
  friend bool operator==(const AddNotebookPageInput&, const AddNotebookPageInput&) = default;
};
constexpr auto describe_json(json::For<AddNotebookPageInput>) {
  using R = AddNotebookPageInput;
  return json::record<R>("AddNotebookPageInput", json::required("notebookId", &R::notebook_id),
                         json::required("position", &R::position), json::optional("paper", &R::paper),
                         json::optional("pageSize", &R::page_size), json::defaulted("layout", &R::layout));
}

// `delete_notebook_page`.
struct NotebookPageInput {
  std::string notebook_id;
  std::string page_id;
  friend bool operator==(const NotebookPageInput&, const NotebookPageInput&) = default;
};
constexpr auto describe_json(json::For<NotebookPageInput>) {
  using R = NotebookPageInput;
  return json::record<R>("NotebookPageInput", json::required("notebookId", &R::notebook_id),
                         json::required("pageId", &R::page_id));
}

// `move_notebook_page`.
struct MoveNotebookPageInput {
  std::string notebook_id;
  std::string page_id;
  std::int64_t position = 0;
  friend bool operator==(const MoveNotebookPageInput&, const MoveNotebookPageInput&) = default;
};
constexpr auto describe_json(json::For<MoveNotebookPageInput>) {
  using R = MoveNotebookPageInput;
  return json::record<R>("MoveNotebookPageInput", json::required("notebookId", &R::notebook_id),
                         json::required("pageId", &R::page_id), json::required("position", &R::position));
}

// `apply_notebook_item_changes`: the changes in the order given.
struct ApplyNotebookItemChangesInput {
  std::string notebook_id;
  std::vector<NotebookItemChange> changes;
  friend bool operator==(const ApplyNotebookItemChangesInput&, const ApplyNotebookItemChangesInput&) = default;
};
constexpr auto describe_json(json::For<ApplyNotebookItemChangesInput>) {
  using R = ApplyNotebookItemChangesInput;
  return json::record<R>("ApplyNotebookItemChangesInput", json::required("notebookId", &R::notebook_id),
                         json::required("changes", &R::changes));
}

}  // namespace tamrel
