// The binding of the PDF page renderer library (libpdfium.so, built in this tree): finding the
// library file, loading it, resolving every entry point the page operations call, and the
// `PdfRenderBinding` that a `PdfRenderRuntime` shares. One library is bound per process, its
// start call runs once, and it is never unloaded. Every call into the library runs under the
// binding's render lock.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_render_backend/pdf_render_runtime.h"
#include "platform/pdf_renderer/pdf_renderer_api.h"

namespace tamrel {

struct PdfRendererRegistry;

// The render backend identity of this binding and its page operations. It is stored with every
// rendered document and compared by the commit guard, so it never changes once released.
inline constexpr std::string_view kPdfRenderBackendIdentity = "tamrel-pdf-renderer-1/pdfium-api-7881-external-v2-120dpi";

inline constexpr std::string_view kPdfRendererLibraryName = "libpdfium.so";

// Every entry point the page operations call, plus the contract marker.
#define TAMREL_PDF_RENDERER_ENTRY_POINTS(X)                                                                    \
  X(tamrel_pdf_renderer_abi_version)                                                                            \
  X(FPDF_InitLibrary) X(FPDF_LoadCustomDocument) X(FPDF_GetLastError) X(FPDF_GetPageCount)                      \
  X(FPDF_CloseDocument) X(FPDF_LoadPage) X(FPDF_ClosePage) X(FPDF_GetPageWidthF) X(FPDF_GetPageHeightF)          \
  X(FPDFBitmap_CreateEx) X(FPDFBitmap_FillRect) X(FPDF_RenderPageBitmapWithMatrix) X(FPDFBitmap_GetWidth)       \
  X(FPDFBitmap_GetHeight) X(FPDFBitmap_GetFormat) X(FPDFBitmap_GetStride) X(FPDFBitmap_GetBuffer)               \
  X(FPDFBitmap_Destroy) X(FPDF_PageToDevice) X(FPDFText_LoadPage) X(FPDFText_ClosePage) X(FPDFText_CountChars)  \
  X(FPDFText_GetUnicode) X(FPDFText_IsGenerated) X(FPDFText_GetFontSize) X(FPDFText_GetMatrix)                  \
  X(FPDFText_GetCharOrigin) X(FPDFText_GetLooseCharBox) X(FPDFText_CountRects) X(FPDFText_GetRect)              \
  X(FPDFText_GetBoundedText) X(FPDFPage_CountObjects) X(FPDFPage_GetObject) X(FPDFPageObj_GetType)              \
  X(FPDFPageObj_GetRotatedBounds) X(FPDFPath_CountSegments) X(FPDFPath_GetPathSegment)                          \
  X(FPDFPathSegment_GetType) X(FPDFPathSegment_GetPoint)

// The resolved entry points of one loaded library.
struct PdfRendererApi {
#define TAMREL_PDF_RENDERER_POINTER(name) decltype(&::name) name = nullptr;
  TAMREL_PDF_RENDERER_ENTRY_POINTS(TAMREL_PDF_RENDERER_POINTER)
#undef TAMREL_PDF_RENDERER_POINTER
};

class PdfRenderBinding {
 public:
  PdfRenderBinding(std::string identity, const PdfRendererApi* api) : identity_(std::move(identity)), api_(api) {}

  const std::string& identity() const { return identity_; }
  // Null for a binding built without a library (tests of the identity check).
  const PdfRendererApi* api() const { return api_; }
  // Serialises every call into the library. A holder that failed has released it; work goes on.
  std::mutex& render_lock() const { return render_lock_; }

 private:
  std::string identity_;
  const PdfRendererApi* api_;
  mutable std::mutex render_lock_;
};

// Where the library may be, in the order tried, with adjacent duplicates removed.
struct PdfRendererLookup {
  std::optional<std::string> pdfium_path;  // TAMREL_PDFIUM_PATH
  std::optional<std::filesystem::path> resources;
  std::optional<std::string> root_dir;  // TAMREL_ROOT_DIR
  std::optional<std::filesystem::path> program_dir;
};
std::vector<std::filesystem::path> pdf_renderer_candidates(const PdfRendererLookup& lookup);

// The lookup of this process: the environment and the folder of /proc/self/exe.
PdfRendererLookup process_pdf_renderer_lookup(const std::optional<std::filesystem::path>& resources);

// Loads one library file by path (or, for a bare name, through the loader's search) and resolves
// every entry point; on failure nothing stays loaded and the text says why.
struct LoadedPdfRenderer {
  void* handle = nullptr;
  PdfRendererApi api;
};
std::expected<LoadedPdfRenderer, std::string> load_pdf_renderer_library(const std::string& path_or_name);

// Finds, loads and starts the renderer, once per process. Logs "pdfium_runtime_candidate_rejected"
// for each file that failed and "pdfium_runtime_bound" for the one taken.
std::expected<PdfRenderRuntime, std::string> bind_pdfium_runtime(
    const std::optional<std::filesystem::path>& resources);

// The identity of the runtime's binding, or kNoPdfRendererIdentity without one.
std::string pdf_renderer_identity(const PdfRenderRuntime& runtime);

// Puts the binding and the renderer half of the identities into start-up's registry.
void register_pdf_renderer(PdfRendererRegistry& registry);

}  // namespace tamrel
