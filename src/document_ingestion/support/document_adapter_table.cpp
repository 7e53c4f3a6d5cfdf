#include "document_ingestion/support/document_adapter_table.h"

#include <fmt/core.h>

#include <utility>

#include "logging/panic_hook.h"

namespace tamrel::document_ingestion {

namespace {

constexpr std::string_view kind_name(DocumentAdapterKind kind) {
  switch (kind) {
    case DocumentAdapterKind::NativePdf:
      return "native_pdf";
    case DocumentAdapterKind::ExtractionLibrary:
      return "extraction_library";
    case DocumentAdapterKind::ImageSet:
      return "image_set";
  }
  return "unknown";
}

// A wiring mistake must end the process even when the caller sits inside a try block.
[[noreturn]] void wiring_mistake(const std::string& message) noexcept { panic(message); }

Result<DocumentAdapterDescriptor> selected_descriptor(const DocumentAdapterTable& table, DocumentFormat format) {
  auto adapter = select_document_adapter(table, format);
  if (!adapter) return std::unexpected(adapter.error());
  return (*adapter)->describe_adapter(format);
}

}  // namespace

std::string_view adapter_stage_name(AdapterStage stage) {
  switch (stage) {
    case AdapterStage::Detecting:
      return "document_detecting";
    case AdapterStage::Extracting:
      return "document_extracting";
    case AdapterStage::Mapping:
      return "document_mapping";
    case AdapterStage::SavingAssets:
      return "document_saving_assets";
    case AdapterStage::Unitizing:
      return "document_unitizing";
    case AdapterStage::Chunking:
      return "document_chunking";
    case AdapterStage::Validating:
      return "document_validating";
  }
  return "document_unknown_stage";
}

DocumentAdapterDescriptor extraction_library_adapter_descriptor() {
  return {std::string(kExtractionLibraryAdapterIdentity), std::string(kExtractionLibraryBackend), std::nullopt};
}

DocumentAdapterDescriptor image_set_adapter_descriptor() {
  return {std::string(kImageSetAdapterIdentity), std::string(kImageSetExtractionBackend),
          std::string(kImageSetRenderBackend)};
}

std::optional<DocumentAdapterKind> document_adapter_kind_for_format(DocumentFormat format) {
  const auto code = static_cast<std::uint8_t>(format);
  if (code == 0) return DocumentAdapterKind::NativePdf;
  if (code >= 1 && code <= 11) return DocumentAdapterKind::ExtractionLibrary;
  if (code == 14) return DocumentAdapterKind::ImageSet;
  return std::nullopt;
}

CommandError document_ingestion_adapter_unavailable() {
  return {"document_ingestion_adapter_unavailable",
          "This Tamrel build does not include an ingestion adapter for the saved document format."};
}

void DocumentAdapterTable::install(DocumentAdapterKind kind, std::shared_ptr<const DocumentAdapter> adapter) {
  auto& row = rows_.at(static_cast<std::size_t>(kind));
  if (!adapter) wiring_mistake(fmt::format("a null document adapter was installed for {}", kind_name(kind)));
  if (row) wiring_mistake(fmt::format("the {} document adapter was installed twice", kind_name(kind)));
  row = std::move(adapter);
}

const DocumentAdapter* DocumentAdapterTable::installed(DocumentAdapterKind kind) const {
  return rows_.at(static_cast<std::size_t>(kind)).get();
}

DocumentAdapterTable& document_adapter_table() {
  static DocumentAdapterTable table;
  return table;
}

void install_document_adapter(DocumentAdapterKind kind, std::shared_ptr<const DocumentAdapter> adapter) {
  document_adapter_table().install(kind, std::move(adapter));
}

Result<const DocumentAdapter*> select_document_adapter(const DocumentAdapterTable& table, DocumentFormat format) {
  const auto kind = document_adapter_kind_for_format(format);
  if (!kind) return std::unexpected(document_ingestion_adapter_unavailable());
  const DocumentAdapter* adapter = table.installed(*kind);
  if (adapter == nullptr) return std::unexpected(document_ingestion_adapter_unavailable());
  return adapter;
}

Result<const DocumentAdapter*> select_document_adapter(DocumentFormat format) {
  return select_document_adapter(document_adapter_table(), format);
}

Result<std::string> adapter_identity_for_format(const DocumentAdapterTable& table, DocumentFormat format) {
  auto descriptor = selected_descriptor(table, format);
  if (!descriptor) return std::unexpected(descriptor.error());
  return std::move(descriptor->identity);
}

Result<std::string> extraction_backend_for_format(const DocumentAdapterTable& table, DocumentFormat format) {
  auto descriptor = selected_descriptor(table, format);
  if (!descriptor) return std::unexpected(descriptor.error());
  return std::move(descriptor->extraction_backend);
}

Result<std::string> render_backend_for_format(const DocumentAdapterTable& table, DocumentFormat format) {
  auto descriptor = selected_descriptor(table, format);
  if (!descriptor) return std::unexpected(descriptor.error());
  return std::string(render_backend_text(descriptor->render_backend));
}

}  // namespace tamrel::document_ingestion
