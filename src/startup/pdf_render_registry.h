// The PDF renderer as start-up sees it: `PdfRenderRuntime`, the managed state that holds the
// bound page renderer (published at stage `pdf_runtime`), and the two operations the PDF
// subsystem registers: binding the renderer library (`bind_pdfium_runtime`, given the installed
// application's resource directory when the shell names one) and the identity texts of the
// native extraction backend and of the render binding (`pdf_backend_identities`, logged as
// `pdfExtraction` and `pdfRenderer` of "application_started"). Until the PDF subsystem
// registers itself the runtime holds no renderer and the identity texts say so.
//
// Fill the registry on the wiring thread before start-up runs; afterwards it is only read, from
// any thread. The runtime value is immutable; copies share the binding.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pdf_render_backend/pdf_render_runtime.h"

namespace tamrel {

struct PdfBackendIdentities {
  std::string extraction;
  std::string renderer;
};

inline constexpr std::string_view kNoPdfExtractionIdentity = "native-pdf-extraction-unavailable";
inline constexpr std::string_view kNoPdfRendererIdentity = "pdf-renderer-unbound";

struct PdfRendererRegistry {
  // The bound runtime, or a text for the learner.
  std::function<std::expected<PdfRenderRuntime, std::string>(const std::optional<std::filesystem::path>& resources)>
      bind_pdfium_runtime;
  std::function<PdfBackendIdentities(const PdfRenderRuntime& runtime)> pdf_backend_identities;
};

// The stand-ins used until the PDF subsystem registers itself.
PdfRendererRegistry pdf_renderer_registry_defaults();

// The process's registry, holding the defaults until filled.
PdfRendererRegistry& pdf_renderer_registry();

}  // namespace tamrel
