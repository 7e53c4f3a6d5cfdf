#include "pdf_backend/elements/pdf_element.h"

namespace tamrel::pdf {

std::string_view pdf_element_kind_word(PdfElementKind kind) {
  switch (kind) {
    case PdfElementKind::title:
      return "title";
    case PdfElementKind::paragraph:
      return "paragraph";
    case PdfElementKind::table:
      return "table";
    case PdfElementKind::header:
      return "header";
    case PdfElementKind::footer:
      return "footer";
    case PdfElementKind::list_item:
      return "list_item";
    case PdfElementKind::image:
      return "image";
    case PdfElementKind::code_block:
      return "code_block";
    case PdfElementKind::key_value:
      return "key_value";
  }
  return "paragraph";
}

std::string pdf_element_text(const PdfElement& element) {
  switch (element.kind) {
    case PdfElementKind::table: {
      std::string text;
      for (std::size_t r = 0; r < element.rows.size(); ++r) {
        if (r > 0) text += '\n';
        for (std::size_t c = 0; c < element.rows[r].size(); ++c) {
          if (c > 0) text += " | ";
          text += element.rows[r][c];
        }
      }
      return text;
    }
    case PdfElementKind::key_value:
      return element.key + ": " + element.value;
    default:
      return element.text;
  }
}

}  // namespace tamrel::pdf
