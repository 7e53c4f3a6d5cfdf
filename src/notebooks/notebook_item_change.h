// NotebookItemChange: one element of the change list of `apply_notebook_item_changes` — put an
// item (a mark on a notebook page, optionally with an image draft to attach) or delete one.
// Internally tagged by `op`; unknown keys are refused per variant. Plain values; any thread.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "base/json/codec.h"
#include "notebooks/annotation_shape.h"

namespace tamrel {

struct NotebookItemPut {
  std::string id;
  std::string page_id;
  AnnotationShape shape;
  std::optional<std::string> asset_draft_id;
  friend bool operator==(const NotebookItemPut&, const NotebookItemPut&) = default;
};
constexpr auto describe_json(json::For<NotebookItemPut>) {
  return json::record<NotebookItemPut>("NotebookItemPut", json::required("id", &NotebookItemPut::id),
                                       json::required("pageId", &NotebookItemPut::page_id),
                                       json::required("shape", &NotebookItemPut::shape),
                                       json::optional("assetDraftId", &NotebookItemPut::asset_draft_id));
}

using NotebookItemChange = std::variant<NotebookItemPut, ShapeRemoval>;

}  // namespace tamrel

template <>
struct tamrel::json::Description<tamrel::NotebookItemChange> {
  static constexpr auto value = tagged<tamrel::NotebookItemChange>(
      "NotebookItemChange", "op", variant<tamrel::NotebookItemPut>("put"), variant<tamrel::ShapeRemoval>("delete"));
};
