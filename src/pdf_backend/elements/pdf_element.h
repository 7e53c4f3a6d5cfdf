// PdfElement: one page element of the native PDF text path (titles, paragraphs, tables, headers,
// footers, list items, images, code blocks, key-value pairs), the list that native extraction
// builds, the ruled-table rebuild edits and the semantic conversion turns into stored records.
// Geometry is in page points, y upward, y the bottom edge of the box. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamrel::pdf {

enum class PdfElementKind : std::uint8_t {
  title,
  paragraph,
  table,
  header,
  footer,
  list_item,
  image,
  code_block,
  key_value,
};

// The element's role word ("title", "paragraph", "table", "header", "footer", "list_item",
// "image", "code_block", "key_value").
std::string_view pdf_element_kind_word(PdfElementKind kind);

struct PdfBox {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const PdfBox&, const PdfBox&) = default;
};

struct PdfElement {
  PdfElementKind kind = PdfElementKind::paragraph;
  std::uint32_t page_index = 0;  // zero-based
  PdfBox box;
  double confidence = 0;
  // The text of every kind but table and key-value; an image's optional caption text.
  std::string text;
  // Key-value elements only.
  std::string key;
  std::string value;
  // Table elements only: rows of cell texts.
  std::vector<std::vector<std::string>> rows;
  std::optional<double> font_size;
  std::vector<std::string> heading_path;
  std::optional<std::string> font_name;
  std::optional<std::string> parent_heading;
  bool bold = false;
  bool italic = false;
  friend bool operator==(const PdfElement&, const PdfElement&) = default;
};

// The element's text: a table's cells joined with " | " within a row and its rows with a line
// feed; a key-value element's key, ": " and value; every other kind its text.
std::string pdf_element_text(const PdfElement& element);

}  // namespace tamrel::pdf
