// The two renderer interfaces, and the two seams through which derivation reaches renderers that
// live elsewhere in the library:
//
// - Renderer renders a finished ExtractedDocument; InternalDocumentRenderer renders the internal
//   document directly. A registry entry always has the first and, for the built-ins, the second
//   too (the same object).
// - The built-in renderer table holds the render function of each built-in output format
//   (markdown, djot, html, json, doctags) and the per-page renderer; derivation calls them
//   directly. A format with no function installed is treated as an unregistered custom format.
// - The renderer lookup finds a renderer by name for a custom output format and calls through it
//   while the registry's read lock is held. With no lookup installed nothing is found.
//
// Renderers are stateless, shared and thread-safe. The seams are installed once during start-up
// (install_* may be called at any time; each slot is read atomically) and then read by any
// number of derivations at once.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/core/error/extraction_error.h"
#include "morvane/plugins/plugin.h"
#include "morvane/types/extracted_document.h"
#include "morvane/types/internal_document.h"

namespace morvane {

class Renderer : public virtual Plugin {
 public:
  virtual Result<std::string> render(const ExtractedDocument& document) const = 0;
};

class InternalDocumentRenderer : public virtual Plugin {
 public:
  virtual Result<std::string> render(const InternalDocument& document) const = 0;
};

struct RendererEntry {
  std::shared_ptr<const Renderer> renderer;
  std::shared_ptr<const InternalDocumentRenderer> internal_renderer;  // may be null
};

// A built-in renderer: a pure function of a read-only document that never fails.
using DocumentRenderFunction = std::string (*)(const InternalDocument& document);

// Replaces each page's content with the rendering of that page's elements (element indices by
// page number, ascending) by `render`.
using PageContentsRenderFunction = void (*)(std::vector<PageContent>& pages,
                                            const InternalDocument& document,
                                            const std::map<std::uint32_t,
                                                           std::vector<std::uint32_t>>& page_index,
                                            DocumentRenderFunction render);

struct BuiltinRenderers {
  DocumentRenderFunction markdown = nullptr;
  DocumentRenderFunction djot = nullptr;
  DocumentRenderFunction html = nullptr;
  DocumentRenderFunction json = nullptr;
  DocumentRenderFunction doctags = nullptr;
  PageContentsRenderFunction page_contents = nullptr;
};

void install_builtin_renderers(const BuiltinRenderers& renderers);
[[nodiscard]] BuiltinRenderers builtin_renderers();

// Finds `name` (byte-exact) and calls `use` with its entry while the registry's read lock is
// held; returns false, without calling `use`, when there is no entry.
using RendererLookup = bool (*)(std::string_view name,
                                const std::function<void(const RendererEntry&)>& use);

// nullptr removes the lookup.
void install_renderer_lookup(RendererLookup lookup);
// Looks `name` up through the installed lookup; false when none is installed or nothing found.
bool with_registered_renderer(std::string_view name,
                              const std::function<void(const RendererEntry&)>& use);

}  // namespace morvane
