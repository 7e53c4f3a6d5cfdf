#include "startup/pdf_render_registry.h"

namespace tamrel {

PdfRendererRegistry pdf_renderer_registry_defaults() {
  return PdfRendererRegistry{
      .bind_pdfium_runtime = [](const std::optional<std::filesystem::path>&)
          -> std::expected<PdfRenderRuntime, std::string> { return PdfRenderRuntime{}; },
      .pdf_backend_identities =
          [](const PdfRenderRuntime&) {
            return PdfBackendIdentities{std::string(kNoPdfExtractionIdentity), std::string(kNoPdfRendererIdentity)};
          },
  };
}

PdfRendererRegistry& pdf_renderer_registry() {
  static PdfRendererRegistry registry = pdf_renderer_registry_defaults();
  return registry;
}

}  // namespace tamrel
