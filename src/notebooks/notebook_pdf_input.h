// PrepareNotebookPdfInput: the input record of `prepare_notebook_pdf`, which prepares a notebook
// for export as a PDF with each board on one page ("onePage", the default) or split over pages
// of a paper size (`{"split": "a4"}`). `BoardPrint` is a single-key enumeration whose "split"
// variant carries its `PageSize`; the bare word "split" and null are refused. Plain values; any
// thread.
#pragma once

#include <string>
#include <variant>

#include "base/json/codec.h"

namespace tamrel {

enum class PageSize { letter, a4, wide };
constexpr auto describe_json(json::For<PageSize>) {
  return json::enumeration<PageSize>("PageSize",
                                     {{PageSize::letter, "letter"}, {PageSize::a4, "a4"}, {PageSize::wide, "wide"}});
}

struct BoardOnOnePage {
  friend bool operator==(const BoardOnOnePage&, const BoardOnOnePage&) = default;
};
using BoardPrint = std::variant<BoardOnOnePage, PageSize>;
constexpr auto describe_json(json::For<BoardPrint>) {
  return json::single_key<BoardPrint>("BoardPrint", json::unit_variant<BoardOnOnePage>("onePage"),
                                      json::variant<PageSize>("split"));
}

struct PrepareNotebookPdfInput {
  std::string notebook_id;
  std::string operation_id;
  BoardPrint boards = BoardOnOnePage{};
  friend bool operator==(const PrepareNotebookPdfInput&, const PrepareNotebookPdfInput&) = default;
};
constexpr auto describe_json(json::For<PrepareNotebookPdfInput>) {
  return json::record<PrepareNotebookPdfInput>("PrepareNotebookPdfInput",
                                               json::required("notebookId", &PrepareNotebookPdfInput::notebook_id),
                                               json::required("operationId", &PrepareNotebookPdfInput::operation_id),
                                               json::defaulted("boards", &PrepareNotebookPdfInput::boards));
}

}  // namespace tamrel
