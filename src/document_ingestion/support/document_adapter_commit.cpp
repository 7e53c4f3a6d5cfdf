#include "document_ingestion/support/document_adapter_commit.h"

#include "document_ingestion/persistence/canonical_persistence.h"
#include "platform/wall_clock.h"

namespace tamrel::document_ingestion {

Result<void> validate_document_adapter_commit(const DocumentAdapterTable& table, const database::Database& database,
                                              std::string_view document_id, const AdapterRunOutput& run,
                                              bool mark_ready) {
  document_canonical::CanonicalDocument document = run.output.document;
  const DocumentFormat format = document.descriptor.source_format;
  auto adapter = select_document_adapter(table, format);
  if (!adapter) return std::unexpected(adapter.error());
  auto descriptor = (*adapter)->describe_adapter(format);
  if (!descriptor) return std::unexpected(descriptor.error());

  if (descriptor->identity != run.selected.identity || descriptor->identity != document.adapter_backend) {
    return std::unexpected(CommandError("document_adapter_identity_changed",
                                        "The selected document adapter changed before its output could be committed."));
  }
  if (descriptor->extraction_backend != run.selected.extraction_backend ||
      descriptor->extraction_backend != document.extraction_backend) {
    return std::unexpected(
        CommandError("document_extraction_backend_changed",
                     "The selected document extraction backend changed before its output could be committed."));
  }
  const std::string_view render = render_backend_text(descriptor->render_backend);
  if (render != render_backend_text(run.selected.render_backend) || render != render_backend_text(document.render_backend)) {
    return std::unexpected(
        CommandError("document_render_backend_changed",
                     "The selected document rendering backend changed before its output could be committed."));
  }
  auto now = platform::current_unix_ms();
  if (!now) return std::unexpected(now.error());
  return persist_canonical_document(database, document_id, std::move(document), run.output.derivatives, format, *now,
                                    mark_ready);
}

Result<void> validate_document_adapter_commit(const database::Database& database, std::string_view document_id,
                                              const AdapterRunOutput& run, bool mark_ready) {
  return validate_document_adapter_commit(document_adapter_table(), database, document_id, run, mark_ready);
}

}  // namespace tamrel::document_ingestion
