#include "morvane/rendering/styled_html.h"

#include <atomic>

namespace morvane {
namespace {

std::atomic<StyledHtmlRendererFactory> g_factory{nullptr};

}  // namespace

void install_styled_html_factory(StyledHtmlRendererFactory factory) {
  g_factory.store(factory, std::memory_order_release);
}

StyledHtmlRendererFactory styled_html_factory() {
  return g_factory.load(std::memory_order_acquire);
}

}  // namespace morvane
