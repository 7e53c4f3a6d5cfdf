// PdfRenderRuntime: the managed state that holds the bound PDF page renderer, published by
// start-up at stage `pdf_runtime` and handed to the document ingestion that renders pages. The
// binding itself is declared by the renderer binding; until a renderer is bound it is null.
// The value is immutable; copies share the binding; any thread.
#pragma once

#include <memory>
#include <string_view>

namespace tamrel {

// Declared by the renderer binding.
class PdfRenderBinding;

struct PdfRenderRuntime {
  static constexpr std::string_view kManagedStateKind = "PdfRenderRuntime";
  // Null when no renderer is bound.
  std::shared_ptr<PdfRenderBinding> binding;
};

}  // namespace tamrel
