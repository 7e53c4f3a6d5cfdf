// Renderer text rescue: pages that native extraction left empty, failed or unreliable are read
// again through the page renderer; a page whose renderer text is present and passes the
// reliability test replaces its native text and leaves the recovery plan. Never fails the
// import: when the renderer cannot help, the plan comes back unchanged. Runs on the extraction
// driver's thread; renderer calls take the render lock.
#pragma once

#include <filesystem>
#include <string_view>

#include "pdf_document_ingestion/extraction_records.h"
#include "pdf_document_ingestion/text_layer_reliability.h"
#include "pdf_render_backend/pdf_render_runtime.h"

namespace tamrel::pdf {

// Edits `state` only for rescued pages and answers the plan still needed. `find_fragmented_pages`
// is handed to plan_page_recovery when the plan is rebuilt.
PageRecoveryPlan rescue_page_text_with_pdfium(const PdfRenderRuntime& runtime, std::string_view document_key,
                                              const std::filesystem::path& pdf, PdfExtractionState& state,
                                              PageRecoveryPlan plan, const FragmentedPagesFinder& find_fragmented_pages);

}  // namespace tamrel::pdf
