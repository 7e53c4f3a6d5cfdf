// The application's window icons, drawn by the build and embedded as raw RGBA pixels (8 bits
// per channel, row by row): the default window icon of 16×16 pixels and the large icon of
// 1254×1254 pixels that start-up applies to the main window. Loading decompresses the pixels;
// any thread may call it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "platform/shell.h"

namespace tamrel {

struct WindowIcon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string rgba;

  [[nodiscard]] RgbaPixels pixels() const {
    return RgbaPixels{width, height,
                      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(rgba.data()), rgba.size())};
  }
};

enum class WindowIconSize : std::uint8_t { Default16, Large1254 };

// The embedded file of each size; an error when it is missing, damaged or of the wrong size.
Result<WindowIcon> load_window_icon(WindowIconSize size);

}  // namespace tamrel
