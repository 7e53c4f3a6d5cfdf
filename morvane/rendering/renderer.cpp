#include "morvane/rendering/renderer.h"

#include <atomic>

namespace morvane {

namespace {

struct AtomicBuiltins {
  std::atomic<DocumentRenderFunction> markdown{nullptr};
  std::atomic<DocumentRenderFunction> djot{nullptr};
  std::atomic<DocumentRenderFunction> html{nullptr};
  std::atomic<DocumentRenderFunction> json{nullptr};
  std::atomic<DocumentRenderFunction> doctags{nullptr};
  std::atomic<PageContentsRenderFunction> page_contents{nullptr};
};

AtomicBuiltins& builtins() {
  static AtomicBuiltins table;
  return table;
}

std::atomic<RendererLookup>& lookup_slot() {
  static std::atomic<RendererLookup> slot{nullptr};
  return slot;
}

}  // namespace

void install_builtin_renderers(const BuiltinRenderers& renderers) {
  auto& table = builtins();
  table.markdown.store(renderers.markdown);
  table.djot.store(renderers.djot);
  table.html.store(renderers.html);
  table.json.store(renderers.json);
  table.doctags.store(renderers.doctags);
  table.page_contents.store(renderers.page_contents);
}

BuiltinRenderers builtin_renderers() {
  const auto& table = builtins();
  return BuiltinRenderers{table.markdown.load(), table.djot.load(),    table.html.load(),
                          table.json.load(),     table.doctags.load(), table.page_contents.load()};
}

void install_renderer_lookup(RendererLookup lookup) { lookup_slot().store(lookup); }

bool with_registered_renderer(std::string_view name,
                              const std::function<void(const RendererEntry&)>& use) {
  const RendererLookup lookup = lookup_slot().load();
  return lookup != nullptr && lookup(name, use);
}

}  // namespace morvane
