// derive_document turns an extractor's InternalDocument into the library's result record: the
// plain-text content (always), the MIME type, the text in the requested output format, the pages,
// OCR elements, structure tree, links, extraction method and the merged formula list. It never
// fails: every problem becomes a ProcessingWarning in the result. The document's lists are moved
// into the result, not copied.
//
// Runs on the caller's thread, any number of documents at once; the only shared object it touches
// is the renderer registry, for a custom output format.
#pragma once

#include <string_view>

#include "morvane/core/config/output_format.h"
#include "morvane/types/extracted_document.h"
#include "morvane/types/internal_document.h"

namespace morvane {

ExtractedDocument derive_document(InternalDocument document, bool include_document_structure,
                                  OutputFormat output_format);

// The MIME type of a source format name ("md", "yml", ...), compared byte for byte;
// "application/octet-stream" for names it does not know.
std::string_view mime_type_for_source_format(std::string_view source_format);

}  // namespace morvane
