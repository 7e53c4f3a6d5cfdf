// The ingestion dispatcher of document generation's reading stage: ingest_with_document_adapter
// takes the adapter of the document's saved format from the one document adapter table, asks it
// whether the managed source still holds that format, and runs its ingest. It adds two failures
// of its own — no adapter for the format ("document_ingestion_adapter_unavailable", the file is
// not touched) and a source that does not match ("document_source_format_mismatch") — and passes
// every other result through unchanged.
//
// The dispatcher owns the progress sender (the sending side of the reading stage's bounded
// progress queue), lends it to the adapter as its progress sink for the ingest call, and releases
// it on every path before it returns, so the reading stage sees the end of progress as soon as
// ingestion is over. Runs on the blocking thread the reading stage gives it.
#pragma once

#include "base/bounded_queue.h"
#include "document_ingestion/support/document_adapter.h"
#include "document_ingestion/support/document_adapter_table.h"
#include "pdf_render_backend/pdf_render_runtime.h"

namespace tamrel::pdf {

using IngestionProgressSender = QueueSender<document_ingestion::AdapterProgress>;

// `render_runtime` is the runtime the reading stage holds; the native PDF adapter is installed
// with the runtime it renders with, so the table's interface needs no runtime of its own.
Result<document_ingestion::AdapterOutput> ingest_with_document_adapter(
    const document_ingestion::DocumentAdapterTable& table, document_ingestion::DocumentFormat format,
    const document_ingestion::AdapterRequest& request, const PdfRenderRuntime& render_runtime,
    IngestionProgressSender progress);

// The same over the process-wide table.
Result<document_ingestion::AdapterOutput> ingest_with_document_adapter(document_ingestion::DocumentFormat format,
                                                                       const document_ingestion::AdapterRequest& request,
                                                                       const PdfRenderRuntime& render_runtime,
                                                                       IngestionProgressSender progress);

}  // namespace tamrel::pdf
