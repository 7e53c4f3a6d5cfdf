// The bound on how much extracted text a document may carry into canonicalisation: at most
// 96 MiB of page text, measured after line-break normalisation, and at most 128 MiB of
// structured (semantic element) text, measured as extracted. The extraction result is given as
// two lists of texts, so this check does not depend on any adapter's record. Nothing is kept;
// totals saturate. Pure; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/command_error.h"

namespace tamrel::document_canonical {

inline constexpr std::uint64_t max_page_text_bytes = 96ULL * 1024 * 1024;
inline constexpr std::uint64_t max_semantic_element_bytes = 128ULL * 1024 * 1024;

// The page total is checked first ("document_text_too_large"), then the element total
// ("document_semantic_content_too_large").
Result<void> check_extracted_text_limits(std::span<const std::string_view> page_texts,
                                         std::span<const std::string_view> element_texts);

}  // namespace tamrel::document_canonical
