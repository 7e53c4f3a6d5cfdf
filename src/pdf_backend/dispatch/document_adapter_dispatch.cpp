#include "pdf_backend/dispatch/document_adapter_dispatch.h"

#include <optional>

namespace tamrel::pdf {
namespace {

using document_ingestion::AdapterProgress;
using document_ingestion::DocumentFormat;

// Lends the dispatcher's sender to the adapter. Progress waits while the queue is full; a
// receiver that has gone away only means nobody watches any more.
class QueueProgressSink final : public document_ingestion::AdapterProgressSink {
 public:
  explicit QueueProgressSink(IngestionProgressSender& sender) : sender_(sender) {}
  Result<void> report(const AdapterProgress& progress) override {
    sender_.send_until(progress, IngestionProgressSender::Clock::time_point::max());
    return {};
  }

 private:
  IngestionProgressSender& sender_;
};

// Releases the sender when the dispatcher returns, whichever path it takes.
class SenderRelease {
 public:
  explicit SenderRelease(IngestionProgressSender& sender) : sender_(sender) {}
  SenderRelease(const SenderRelease&) = delete;
  SenderRelease& operator=(const SenderRelease&) = delete;
  ~SenderRelease() { auto released = std::move(sender_); }

 private:
  IngestionProgressSender& sender_;
};

CommandError source_format_mismatch(DocumentFormat format) {
  return CommandError("document_source_format_mismatch",
                      format == DocumentFormat::Pdf
                          ? "The managed source bytes do not match the PDF format recorded by Tamrel."
                          : "The managed source bytes do not match the document format recorded by Tamrel.");
}

}  // namespace

Result<document_ingestion::AdapterOutput> ingest_with_document_adapter(
    const document_ingestion::DocumentAdapterTable& table, DocumentFormat format,
    const document_ingestion::AdapterRequest& request, const PdfRenderRuntime& render_runtime,
    IngestionProgressSender progress) {
  (void)render_runtime;
  SenderRelease release(progress);
  auto adapter = document_ingestion::select_document_adapter(table, format);
  if (!adapter) return std::unexpected(std::move(adapter.error()));
  auto matches = (*adapter)->source_matches_format(format, request.source_path);
  if (!matches) return std::unexpected(std::move(matches.error()));
  if (!*matches) return std::unexpected(source_format_mismatch(format));
  QueueProgressSink sink(progress);
  return (*adapter)->ingest(request, sink);
}

Result<document_ingestion::AdapterOutput> ingest_with_document_adapter(DocumentFormat format,
                                                                       const document_ingestion::AdapterRequest& request,
                                                                       const PdfRenderRuntime& render_runtime,
                                                                       IngestionProgressSender progress) {
  return ingest_with_document_adapter(document_ingestion::document_adapter_table(), format, request, render_runtime,
                                      std::move(progress));
}

}  // namespace tamrel::pdf
