// DocumentAdapterTable: the one place document adapters plug into. Three rows, by adapter kind —
// native PDF (format 0), extraction library (formats 1 to 11), image set (format 14) — each with
// one slot for an adapter instance. Slots are filled only by explicit wiring calls before
// start-up; installing into a filled row is a wiring mistake and ends the process. The ingestion
// dispatcher and the generation run take adapters only from a table, through
// select_document_adapter; formats 12 and 13, values above 14 and empty rows have no adapter.
//
// The process-wide table is filled on the wiring thread before any reader runs and is read-only
// afterwards, so readers on any thread need no lock; tests build tables of their own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "document_ingestion/support/document_adapter.h"

namespace tamrel::document_ingestion {

enum class DocumentAdapterKind : std::uint8_t { NativePdf, ExtractionLibrary, ImageSet };

inline constexpr std::size_t document_adapter_kind_count = 3;

// The texts by which the adapters describe themselves. The native PDF adapter's two backend
// texts are whatever the installed adapter answers.
inline constexpr std::string_view kPdfAdapterIdentity = "pdf-canonical-adapter-v1";
inline constexpr std::string_view kExtractionLibraryAdapterIdentity = "morvane-canonical-adapter-v2-math-input";
inline constexpr std::string_view kExtractionLibraryBackend = "morvane-1.1.0-git-276cbba4-office-excel-v1";
inline constexpr std::string_view kImageSetAdapterIdentity = "image-set-canonical-v4-collection";
inline constexpr std::string_view kImageSetExtractionBackend = "image-set-region-ocr-v1";
inline constexpr std::string_view kImageSetRenderBackend = "image-set-inclusion-render-v4-collection";

// The descriptors of the extraction-library and image-set adapters.
DocumentAdapterDescriptor extraction_library_adapter_descriptor();
DocumentAdapterDescriptor image_set_adapter_descriptor();

// The row that serves a format: none for formats 12, 13 and anything above 14.
std::optional<DocumentAdapterKind> document_adapter_kind_for_format(DocumentFormat format);

// "document_ingestion_adapter_unavailable": "This Tamrel build does not include an ingestion
// adapter for the saved document format."
CommandError document_ingestion_adapter_unavailable();

class DocumentAdapterTable {
 public:
  // Fills the row of `kind`; a second installation into a row, or a null adapter, ends the process.
  void install(DocumentAdapterKind kind, std::shared_ptr<const DocumentAdapter> adapter);
  // The adapter of a row, or null while the row is empty.
  [[nodiscard]] const DocumentAdapter* installed(DocumentAdapterKind kind) const;

 private:
  std::array<std::shared_ptr<const DocumentAdapter>, document_adapter_kind_count> rows_{};
};

// The process-wide table, filled by the program's wiring.
DocumentAdapterTable& document_adapter_table();

// Installs into the process-wide table.
void install_document_adapter(DocumentAdapterKind kind, std::shared_ptr<const DocumentAdapter> adapter);

// The installed adapter of the format's row, or document_ingestion_adapter_unavailable().
Result<const DocumentAdapter*> select_document_adapter(const DocumentAdapterTable& table, DocumentFormat format);
Result<const DocumentAdapter*> select_document_adapter(DocumentFormat format);

// The selected adapter's descriptor texts, read in this order by the generation run: the
// selection's refusal, or the adapter's own refusal of the format, is answered unchanged. The
// render backend is "none" when the adapter has none.
Result<std::string> adapter_identity_for_format(const DocumentAdapterTable& table, DocumentFormat format);
Result<std::string> extraction_backend_for_format(const DocumentAdapterTable& table, DocumentFormat format);
Result<std::string> render_backend_for_format(const DocumentAdapterTable& table, DocumentFormat format);

}  // namespace tamrel::document_ingestion
