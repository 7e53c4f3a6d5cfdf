#include "startup/window_icons.h"

#include "startup/embedded_assets.h"
#include "startup/startup_errors.h"

namespace tamrel {

Result<WindowIcon> load_window_icon(WindowIconSize size) {
  const bool large = size == WindowIconSize::Large1254;
  const std::uint32_t side = large ? 1254 : 16;
  const std::string_view key = large ? "/window-icon-1254x1254.rgba" : "/window-icon-16x16.rgba";
  std::optional<std::string> pixels = EmbeddedAssets(embedded_window_icon_table()).lookup(key);
  if (!pixels || pixels->size() != std::size_t{side} * side * 4) {
    return std::unexpected(startup_errors::missing_embedded_file(key));
  }
  return WindowIcon{side, side, std::move(*pixels)};
}

}  // namespace tamrel
