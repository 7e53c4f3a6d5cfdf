// DocumentAdapter: the interface through which one kind of library document becomes a canonical
// document record. Three adapters exist — the native PDF adapter (format 0), the extraction-library
// adapter for Office and similar formats (formats 1 to 11) and the image-set adapter (format 14);
// each is installed into the DocumentAdapterTable by the program's wiring and taken from there by
// the ingestion dispatcher and the generation run.
//
// An adapter describes itself by three texts (identity, extraction backend, optional render
// backend); the commit guard compares them byte for byte between the start of a run and its
// commit. `ingest` runs synchronously on the caller's thread and answers the canonical record with
// what the adapter produced beside it, or an error record. Adapters hold no per-call state; one
// instance may serve several threads at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/command_error.h"
#include "document_canonical/canonical_document.h"
#include "document_canonical/document_format.h"
#include "document_ingestion/persistence/page_derivatives.h"
#include "documents/image_sets/image_receipt.h"
#include "paths/app_paths.h"

namespace tamrel::document_ingestion {

using document_canonical::DocumentFormat;

// The text written and compared for an absent render backend.
inline constexpr std::string_view kAbsentRenderBackend = "none";

struct DocumentAdapterDescriptor {
  std::string identity;
  std::string extraction_backend;
  std::optional<std::string> render_backend;
  friend bool operator==(const DocumentAdapterDescriptor&, const DocumentAdapterDescriptor&) = default;
};

// The render backend as stored and compared: the text, or "none" when absent.
inline std::string_view render_backend_text(const std::optional<std::string>& render_backend) {
  return render_backend ? std::string_view(*render_backend) : kAbsentRenderBackend;
}

// What an adapter produced beside the canonical record: nothing, the page derivatives of the
// native PDF adapter, or the processing receipt of the image-set adapter.
using IngestionDerivatives = std::variant<std::monostate, PageDerivatives, documents::image_sets::ImageReceipt>;

struct AdapterOutput {
  document_canonical::CanonicalDocument document;
  IngestionDerivatives derivatives;
};

// Consulted between steps; its error ends the run and is returned unchanged.
using CancellationCheck = std::function<Result<void>()>;

struct AdapterRequest {
  const AppPaths& paths;  // data directory and documents directory of the library
  std::string document_id;
  std::filesystem::path source_path;  // the managed source file
  CancellationCheck check_cancelled;
  std::uint64_t maximum_source_units = 0;
  DocumentFormat format = DocumentFormat::Pdf;
};

// The stages an adapter reports, by their one-byte codes.
enum class AdapterStage : std::uint8_t {
  Detecting = 0,
  Extracting = 1,
  Mapping = 2,
  SavingAssets = 3,
  Unitizing = 4,
  Chunking = 5,
  Validating = 6,
};

// "document_detecting", "document_extracting", ..., "document_validating".
std::string_view adapter_stage_name(AdapterStage stage);

struct AdapterUnitProgress {
  std::uint64_t completed = 0;
  std::uint64_t total = 0;
  friend bool operator==(const AdapterUnitProgress&, const AdapterUnitProgress&) = default;
};

using AdapterProgress = std::variant<AdapterStage, AdapterUnitProgress>;

// Receives an adapter's progress on the adapter's thread; an error ends the run at once and is
// returned by the adapter unchanged.
class AdapterProgressSink {
 public:
  virtual ~AdapterProgressSink() = default;
  virtual Result<void> report(const AdapterProgress& progress) = 0;
};

class DocumentAdapter {
 public:
  virtual ~DocumentAdapter() = default;

  virtual bool supports_format(DocumentFormat format) const = 0;
  // The adapter's descriptor for a format it serves; its own refusal for any other.
  virtual Result<DocumentAdapterDescriptor> describe_adapter(DocumentFormat format) const = 0;
  // Whether the managed source still holds the recorded format: true, false (the caller stops
  // with "document_source_format_mismatch") or an error record. Touches nothing for a format the
  // adapter does not serve (false).
  virtual Result<bool> source_matches_format(DocumentFormat format,
                                             const std::filesystem::path& source_path) const = 0;
  // Runs the extraction for one document.
  virtual Result<AdapterOutput> ingest(const AdapterRequest& request, AdapterProgressSink& progress) const = 0;
};

}  // namespace tamrel::document_ingestion
