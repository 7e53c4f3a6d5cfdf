#include "pdf_document_ingestion/renderer_text_rescue.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "base/character_classes.h"
#include "base/utf8.h"
#include "logging/diagnostic_event.h"
#include "pdf_backend/single_line_excerpt.h"
#include "pdf_render_backend/pdf_page_operations.h"

namespace tamrel::pdf {
namespace {

bool is_blank(std::string_view text) {
  std::size_t offset = 0;
  while (offset < text.size()) {
    const char32_t c = utf8::decode_next(text, offset).value_or(U'\uFFFD');
    if (!unicode::is_white_space(c)) return false;
  }
  return true;
}

}  // namespace

PageRecoveryPlan rescue_page_text_with_pdfium(const PdfRenderRuntime& runtime, std::string_view document_key,
                                              const std::filesystem::path& pdf, PdfExtractionState& state,
                                              PageRecoveryPlan plan, const FragmentedPagesFinder& find_fragmented_pages) {
  if (plan.items.empty()) return plan;
  std::vector<std::uint64_t> pages;
  for (const PageRecoveryItem& item : plan.items) pages.push_back(item.page_number);
  auto texts = pdfium_page_text(runtime, pdf, std::move(pages));
  if (!texts) {
    log_app_info("document_pdfium_native_text_rescue_unavailable",
                 fmt::format("document={} detail={}", document_key, single_line_excerpt(texts.error().message)));
    return plan;
  }
  std::set<std::uint64_t> rescued;
  for (auto& [page, text] : *texts) {
    if (is_blank(text)) continue;
    if (page_text_needs_ocr(text, assess_text_layer_reliability(text))) continue;
    const auto entry = std::find_if(state.page_texts.begin(), state.page_texts.end(),
                                    [page = page](const PdfPageText& p) { return p.page_number == page; });
    if (entry == state.page_texts.end()) continue;
    entry->text = std::move(text);
    std::erase(state.failed_pages, static_cast<std::uint64_t>(page));
    rescued.insert(page);
    log_app_info("document_pdfium_native_text_rescued", fmt::format("document={} page={}", document_key, page));
  }
  if (rescued.empty()) return plan;
  PageRecoveryPlan rebuilt = plan_page_recovery(state, find_fragmented_pages);
  std::set<std::uint64_t> fallback(rebuilt.semantic_fallback_pages.begin(), rebuilt.semantic_fallback_pages.end());
  for (const std::uint64_t page : rescued) {
    const bool planned = std::any_of(rebuilt.items.begin(), rebuilt.items.end(),
                                     [page](const PageRecoveryItem& item) { return item.page_number == page; });
    if (!planned) fallback.insert(page);
  }
  rebuilt.semantic_fallback_pages.assign(fallback.begin(), fallback.end());
  return rebuilt;
}

}  // namespace tamrel::pdf
