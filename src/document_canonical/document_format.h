// DocumentFormat: the saved format of a library document (fifteen formats), with its stored
// name, the extension of its managed source file, its display label, and the reader of stored
// names that also accepts the words older libraries wrote. Pure; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/command_error.h"

namespace tamrel::document_canonical {

enum class DocumentFormat : std::uint8_t {
  Pdf,
  Doc,
  Docx,
  Ppt,
  Pptx,
  Odt,
  Odp,
  Rtf,
  Epub,
  Excel,
  Ods,
  Csv,
  Html,
  Text,
  ImageBundle,
};

inline constexpr std::size_t document_format_count = 15;

// "pdf", ..., "excel", ..., "plain_text", "image_bundle".
std::string_view document_format_name(DocumentFormat format);
// "pdf", ..., "xlsx" for excel, ..., "txt" for text, "jpg" for an image bundle.
std::string_view document_format_extension(DocumentFormat format);
// "PDF", "Word", "PowerPoint", ..., "Notes" for an image bundle.
std::string_view document_format_label(DocumentFormat format);

// Reads a stored format name, matched exactly: the fifteen names and the older words "xls" and
// "xlsx" (excel), "text" (plain text) and "image" (image bundle). Anything else is
// "invalid_document_format".
Result<DocumentFormat> parse_document_format(std::string_view name);

}  // namespace tamrel::document_canonical
