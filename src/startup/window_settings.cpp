#include "startup/window_settings.h"

namespace tamrel {

WindowSettings main_window_settings() {
  WindowSettings window;
  window.label = std::string(kMainWindowLabel);
  window.created_at_start = true;
  window.page = "index.html";
  window.title = "tamrel";
  window.size = LogicalSize{1280, 760};
  window.centred = true;
  window.minimum_size = LogicalSize{380, 520};
  window.maximized = true;
  window.background_colour = RgbaColour{13, 17, 23, 255};
  return window;
}

}  // namespace tamrel
