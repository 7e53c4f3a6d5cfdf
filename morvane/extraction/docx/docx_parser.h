// The DOCX parser: one forward pass over the pull reader's events per part, no tree. Element
// names are compared as the exact qualified names Word writes ("w:p", "w:r", ...), except inside
// drawings, VML pictures and text boxes, where local names decide. Every event read, in every
// loop, counts on the document's shared budget and ticks the interruption counter.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/core/extractor/interrupt.h"
#include "morvane/extraction/docx/docx_model.h"
#include "morvane/types/shared_records.h"

namespace morvane::docx {

// The shared state of one document's parse: budget, warnings and the interruption counter.
struct DocxParseContext {
  DocxSecurityBudget budget;
  std::vector<ProcessingWarning> warnings;
  InterruptCounter* interrupt = nullptr;  // absent in unit tests that need no cancellation
};

// Counts one event on the budget and ticks the interruption counter: every event loop of the
// DOCX readers calls this before reading an event.
DocxResult<void> tick_event(DocxParseContext& context);

// Reads one piece of content from the reader's position: to the end of input, or, with a stop
// tag, to the end tag that closes the element whose start tag was just read.
DocxResult<DocxDocument> parse_docx_body(xml::XmlPullReader& reader,
                                         const RelationshipMap& relationships,
                                         std::optional<std::string_view> stop_tag,
                                         DocxParseContext& context);

// Convenience for whole parts: the part's text read from its start.
DocxResult<DocxDocument> parse_docx_part(std::string_view xml_text,
                                         const RelationshipMap& relationships,
                                         DocxParseContext& context);

// The six flags of a w:tblLook tag: from its flag attributes when any is present (each true only
// for "1"), otherwise from the bits 0x20..0x400 of its hexadecimal "val".
DocxTableLook read_table_look(const xml::XmlPullReader& reader);

// Attribute values and text as written with their references resolved ("&amp;" -> "&").
std::string unescape_xml_text(std::string_view text);

// The text of the drawing's text box collector: text of "t" elements per "p", empty lines
// dropped, joined with line feeds. Reads to the end of the first txbxContent element.
DocxResult<std::string> read_text_box_text(xml::XmlPullReader& reader, DocxParseContext& context);

struct DocxNote {
  std::string id;
  DocxDocument content;
};

struct DocxComment {
  std::string id;
  std::optional<std::string> author;
  DocxDocument content;
};

struct DocxHeaderFooter {
  std::string part;  // the package path, for example "word/header1.xml"
  DocxDocument content;
};

// The number format of one list level ("bullet", "decimal", ...) by numbering id and level.
struct DocxNumberingLevel {
  std::string format = "bullet";
  std::int64_t start = 1;
};
using DocxNumbering = std::map<std::int64_t, std::map<std::int64_t, DocxNumberingLevel>>;

// Style id -> (display name, based-on style id).
struct DocxStyle {
  std::optional<std::string> name;
  std::optional<std::string> based_on;
  std::optional<std::uint32_t> outline_level;  // w:outlineLvl, 0-based
};
using DocxStyleCatalog = std::map<std::string, DocxStyle, std::less<>>;

struct DocxPackage {
  DocxDocument body;
  RelationshipMap relationships;        // word/_rels/document.xml.rels, id -> target
  RelationshipMap hyperlink_targets;    // the hyperlink relationships only
  std::vector<DocxNote> footnotes;
  std::vector<DocxNote> endnotes;
  std::vector<DocxComment> comments;
  std::vector<DocxHeaderFooter> headers;
  std::vector<DocxHeaderFooter> footers;
  DocxNumbering numbering;
  DocxStyleCatalog styles;
  std::vector<ProcessingWarning> warnings;
};

// The header and footer parts of the package listed by name: headers before footers, each by
// its number ("word/header1.xml", "word/header10.xml", "word/footer2.xml").
std::vector<std::string> list_header_footer_parts(std::span<const std::string> entry_names);

// Opens the package, checks it against the configured limits (entry count, sizes, ratios) before
// any part is parsed, and reads the body, comments, numbering, headers, footers, notes and styles.
DocxResult<DocxPackage> parse_docx_package(std::span<const std::uint8_t> bytes,
                                           const ExtractionConfig& config);

}  // namespace morvane::docx
