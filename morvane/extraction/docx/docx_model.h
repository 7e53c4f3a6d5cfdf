// The records the DOCX body parser builds from one piece of WordprocessingML content (the main
// body, one comment, one note, one header or footer part), the per-document security budget all
// readers of one document share, and the parser's error.
//
// The model is flat: only the top level keeps its order (`elements`); tables keep rows and cells
// but no tables inside cells (a nested table's paragraphs are appended to the enclosing cell);
// drawings are collected in one list wherever they occur.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "morvane/core/config/extraction_config.h"
#include "morvane/core/error/extraction_error.h"
#include "morvane/core/xml/xml_pull_reader.h"

namespace morvane::docx {

struct DocxRun {
  std::string text;
  std::optional<std::string> hyperlink;  // the link target in force when the run started
  std::optional<std::string> math_latex;
  bool math_display = false;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  bool subscript = false;
  bool superscript = false;
  std::optional<std::int64_t> font_size;  // half-points
  std::optional<std::string> font_color;
  std::optional<std::string> highlight;
};

struct DocxParagraph {
  std::optional<std::int64_t> num_id;
  std::optional<std::int64_t> ilvl;  // clamped to 0..8
  std::vector<DocxRun> runs;
  std::vector<std::string> bookmarks;
  std::optional<std::string> style_id;
  bool is_toc = false;
};

struct DocxCellProperties {
  std::uint32_t grid_span = 1;           // 1..1024
  std::optional<std::string> v_merge;    // "restart" or "continue"
};

struct DocxTableCell {
  std::vector<DocxParagraph> paragraphs;
  std::optional<DocxCellProperties> properties;
};

struct DocxTableRow {
  std::vector<DocxTableCell> cells;
  bool is_header = false;
};

struct DocxTableLook {
  bool first_row = false;
  bool last_row = false;
  bool first_column = false;
  bool last_column = false;
  bool no_h_band = false;
  bool no_v_band = false;
  friend bool operator==(const DocxTableLook&, const DocxTableLook&) = default;
};

struct DocxTableProperties {
  std::optional<std::string> alignment;  // w:jc
  std::optional<std::string> style_id;   // w:tblStyle
  std::optional<std::string> layout;     // w:tblLayout type
  std::optional<std::string> caption;    // w:tblCaption
  DocxTableLook look;
};

struct DocxTable {
  std::vector<DocxTableRow> rows;
  std::optional<std::vector<std::int32_t>> grid;
  std::optional<DocxTableProperties> properties;
};

struct DocxDrawing {
  std::optional<std::string> image_rel_id;  // r:embed of the picture's blip
  std::optional<std::int64_t> extent_cx;    // EMU
  std::optional<std::int64_t> extent_cy;
  std::optional<std::string> description;  // wp:docPr descr
  std::optional<std::string> name;         // wp:docPr name
  std::optional<std::string> text_box_text;
};

struct DocxSection {
  std::optional<std::int64_t> page_width;
  std::optional<std::int64_t> page_height;
  std::optional<std::string> orientation;
};

enum class DocxRevisionKind : std::uint8_t { Insertion, Deletion, FormatChange };

// A tracked change: an insertion or deletion with its text, or a formatting change with the
// properties it recorded (name, old value, new value; absent for "no value").
struct DocxRevision {
  std::string id;
  DocxRevisionKind kind = DocxRevisionKind::Insertion;
  std::optional<std::string> author;
  std::optional<std::string> date;
  std::size_t paragraph_index = 0;  // the top-level paragraph the change sits in
  std::string text;
  struct Property {
    std::string name;
    std::optional<std::string> from;
    std::optional<std::string> to;
  };
  std::vector<Property> properties;
};

struct BodyParagraph { std::size_t index; };
struct BodyTable { std::size_t index; };
struct BodyDrawing { std::size_t index; };
struct BodyPageBreak {};
using DocxBodyElement = std::variant<BodyParagraph, BodyTable, BodyDrawing, BodyPageBreak>;

struct DocxDocument {
  std::vector<DocxParagraph> paragraphs;
  std::vector<DocxTable> tables;
  std::vector<DocxDrawing> drawings;
  std::vector<DocxBodyElement> elements;
  std::vector<DocxSection> sections;
  std::vector<DocxRevision> revisions;
  std::vector<std::string> comment_reference_ids;
};

// Limits and running counters of one document, shared by every part read from it. Counters
// saturate and are never reset while the document is read.
struct DocxSecurityBudget {
  std::uint64_t max_depth = 1024;
  std::uint64_t depth = 0;
  std::uint64_t max_iterations = 10'000'000;
  std::uint64_t iterations = 0;
  std::uint64_t max_content_bytes = 104'857'600;
  std::uint64_t content_bytes = 0;
  std::uint64_t max_table_cells = 100'000;
  std::uint64_t table_cells = 0;
  std::uint64_t max_entity_length = 1'048'576;

  static DocxSecurityBudget from_limits(const std::optional<SecurityLimits>& limits);

  std::expected<void, SecurityViolation> count_event();
  std::expected<void, SecurityViolation> enter_element();
  void leave_element() {
    if (depth > 0) --depth;
  }
  std::expected<void, SecurityViolation> take_text(std::uint64_t length);
  std::expected<void, SecurityViolation> count_cell();
};

// A parse fails with a Parsing error "DOCX parsing failed: " + the package error's text (the
// package error is its cause), or with the interruption error of a cancelled or timed-out run.
ExtractionError docx_failure(DocxPackageError error);
inline ExtractionError docx_security_failure(const SecurityViolation& violation) {
  return docx_failure(DocxPackageError::security_limit(violation.text()));
}
inline ExtractionError docx_xml_failure(const xml::XmlError& error) {
  return docx_failure(DocxPackageError::xml(error.text()));
}

template <typename T>
using DocxResult = Result<T>;

// Relationship id -> target, as written in the part's relationships.
using RelationshipMap = std::map<std::string, std::string, std::less<>>;

}  // namespace morvane::docx
