#include "document_canonical/extracted_text_limits.h"

#include "document_canonical/canonical_errors.h"
#include "document_canonical/text_cleaning.h"

namespace tamrel::document_canonical {
namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

}  // namespace

Result<void> check_extracted_text_limits(std::span<const std::string_view> page_texts,
                                         std::span<const std::string_view> element_texts) {
  std::uint64_t page_bytes = 0;
  for (const std::string_view text : page_texts) {
    page_bytes = saturating_add(page_bytes, normalized_line_breaks_size(text));
    // Once over the limit the answer cannot change; the remaining pages need not be read.
    if (page_bytes > max_page_text_bytes) return std::unexpected(document_text_too_large());
  }
  std::uint64_t element_bytes = 0;
  for (const std::string_view text : element_texts) {
    element_bytes = saturating_add(element_bytes, text.size());
  }
  if (element_bytes > max_semantic_element_bytes) return std::unexpected(document_semantic_content_too_large());
  return {};
}

}  // namespace tamrel::document_canonical
