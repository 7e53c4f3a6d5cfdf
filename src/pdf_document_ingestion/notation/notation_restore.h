// Notation restore: native PDF text loses the raised and lowered position of small characters
// (x² reads x2, H₂O reads H2O). From the renderer's glyph sizes and baselines each page gets a
// map of its words with raised or lowered characters; page texts, blocks and semantic chunks are
// then rewritten with Unicode superscript and subscript characters. Chunks that are no longer a
// verbatim part of their page's text are realigned by chunk repair. Never fails the import.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "pdf_document_ingestion/extraction_records.h"
#include "pdf_render_backend/pdf_page_operations.h"
#include "pdf_render_backend/pdf_render_runtime.h"

namespace tamrel::pdf {

// The text with every whole-word occurrence of a plain form replaced by its notation form
// (longer forms first), and the number of replacements.
std::pair<std::string, std::size_t> apply_notation_map(std::string_view text, const PageNotationMap& map);

// Edits `state` in place; logs "document_notation_unavailable" when the renderer cannot read the
// glyphs and "document_notation_restored" after a restore.
void restore_document_notation(const PdfRenderRuntime& runtime, std::string_view document_key,
                               const std::filesystem::path& pdf, PdfExtractionState& state);

}  // namespace tamrel::pdf
