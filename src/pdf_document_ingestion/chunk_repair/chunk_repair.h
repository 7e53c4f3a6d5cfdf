// Chunk repair: when a semantic chunk's text is no longer a verbatim part of its page's text
// (notation restore rewrote the page), the chunk's stretch is found again in the page text by
// aligning the two texts word by word, digits and signs ignored. Also the page expansion that
// widens changed pages to every page sharing a chunk with one of them. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_document_ingestion/extraction_records.h"

namespace tamrel::pdf {

// Cells of the alignment table at most (8 MB of 16-bit counts).
inline constexpr std::uint64_t kMaxAlignmentCells = 4000000;

// The stretch of `reference` that `chunk` came from, or nothing when no repair is needed (the
// stretch equals the chunk) or possible (five words or fewer, too large, too little agreement).
std::optional<std::string> repair_chunk_text(std::string_view chunk, std::string_view reference);

// `pages` and `recovery_result_pages`, widened until every chunk touching the set has all its
// pages in it; ascending.
std::vector<std::uint64_t> expand_recovery_context_pages(std::span<const PdfSemanticChunk> chunks,
                                                         std::span<const std::uint64_t> recovery_result_pages,
                                                         std::span<const std::uint64_t> pages);

}  // namespace tamrel::pdf
