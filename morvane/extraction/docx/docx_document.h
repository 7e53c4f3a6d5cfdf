// Turns a parsed DOCX package into the extraction library's document: headings, list items with
// balanced list containers, paragraphs with their inline formatting and links, tables with spans
// and vertical merges, images and text boxes, page breaks, then headers, footers, notes and
// comments; and renders the content text (plain or Markdown) whose form feeds mark page breaks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/extraction/docx/docx_parser.h"
#include "morvane/types/internal_document.h"

namespace morvane::docx {

struct DocxBuildSettings {
  bool markdown = false;           // content text in Markdown rather than plain text
  bool inject_placeholders = false;
};

// The heading level of a paragraph style: up the style chain (at most 21 lookups) an outline
// level v gives min(v + 1, 6) and a style named "Title" gives 1; otherwise the paragraph's own id
// decides: "Title" gives 1, "Heading" repeated then a number 1..6 gives that number.
std::optional<std::uint8_t> heading_level(const DocxStyleCatalog& styles,
                                          std::optional<std::string_view> style_id);

// The display name of a style: its own name or the first one up its based-on chain (at most 21
// lookups); none for an unknown style.
std::optional<std::string> resolve_style_name(const DocxStyleCatalog& styles,
                                              std::string_view style_id);

// The text of a paragraph: run texts in order, math runs as their LaTeX.
std::string paragraph_text(const DocxParagraph& paragraph);

// The paragraph in Markdown: bold, italic and strike-through runs wrapped in their markers,
// links as [text](url).
std::string paragraph_to_markdown(const DocxParagraph& paragraph);

// Cell texts of each row: a cell's paragraphs joined with a space; a cell spanning N grid
// columns is followed by N-1 empty cells; a vertically continued cell is empty.
std::vector<std::vector<std::string>> collect_row_cell_texts(const DocxTable& table);

// The grid a table element carries: cell paragraphs in Markdown joined with a space and trimmed;
// a cell spanning N columns repeats its text N times; a vertically continued cell takes the
// text of the cell above it.
std::vector<std::vector<std::string>> docx_table_grid(const DocxTable& table);

// The Markdown pipe table of `rows`: pipes and line breaks in cells escaped ("\|", "<br>");
// columns no wider than 256 characters padded to their width, wider ones written unpadded.
std::string render_markdown_table_text(const std::vector<std::vector<std::string>>& rows);

// The content text of the body and the notes, pages separated by form feeds.
struct DocxContentText {
  std::string text;
  std::vector<std::size_t> drawing_offsets;  // per drawing, the text length where it stands
};
DocxContentText render_docx_content(const DocxPackage& package, const DocxBuildSettings& settings);

// The leading and trailing whitespace trim of `text` as (bytes removed at the start, length kept).
std::pair<std::size_t, std::size_t> document_text_trim_span(std::string_view text);

// A drawing's alternative text: its description, else its name; none when both are empty.
std::optional<std::string> docx_drawing_alt_text(const DocxDrawing& drawing);

// A tracked change as the result carries it: anchored at its paragraph, its text as added or
// removed lines, a formatting change as property changes.
DocumentRevision to_document_revision(const DocxRevision& change);

// The document elements of the package, in order: body, headers, footers, notes, comments.
InternalDocument build_docx_document(const DocxPackage& package, const DocxBuildSettings& settings);

}  // namespace morvane::docx
