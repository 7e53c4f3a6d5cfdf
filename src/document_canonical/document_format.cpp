#include "document_canonical/document_format.h"

#include <array>

#include "document_canonical/canonical_errors.h"

namespace tamrel::document_canonical {
namespace {

struct FormatTexts {
  std::string_view name;
  std::string_view extension;
  std::string_view label;
};

// Indexed by the enumeration's value.
constexpr std::array<FormatTexts, document_format_count> format_texts{{
    {"pdf", "pdf", "PDF"},
    {"doc", "doc", "Word"},
    {"docx", "docx", "Word"},
    {"ppt", "ppt", "PowerPoint"},
    {"pptx", "pptx", "PowerPoint"},
    {"odt", "odt", "OpenDocument text"},
    {"odp", "odp", "OpenDocument presentation"},
    {"rtf", "rtf", "RTF"},
    {"epub", "epub", "EPUB"},
    {"excel", "xlsx", "Excel"},
    {"ods", "ods", "OpenDocument spreadsheet"},
    {"csv", "csv", "CSV"},
    {"html", "html", "HTML"},
    {"plain_text", "txt", "Text"},
    {"image_bundle", "jpg", "Notes"},
}};

const FormatTexts& texts_of(DocumentFormat format) { return format_texts[static_cast<std::size_t>(format)]; }

}  // namespace

std::string_view document_format_name(DocumentFormat format) { return texts_of(format).name; }
std::string_view document_format_extension(DocumentFormat format) { return texts_of(format).extension; }
std::string_view document_format_label(DocumentFormat format) { return texts_of(format).label; }

Result<DocumentFormat> parse_document_format(std::string_view name) {
  for (std::size_t i = 0; i < format_texts.size(); ++i) {
    if (format_texts[i].name == name) return static_cast<DocumentFormat>(i);
  }
  if (name == "xls" || name == "xlsx") return DocumentFormat::Excel;
  if (name == "text") return DocumentFormat::Text;
  if (name == "image") return DocumentFormat::ImageBundle;
  return std::unexpected(invalid_document_format());
}

}  // namespace tamrel::document_canonical
