// The settings of a window that the application declares, held as data for the desktop shell
// to apply when it creates the window, and the one window the application declares: "main".
// Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

struct LogicalSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

struct LogicalPosition {
  double x = 0;
  double y = 0;
  friend bool operator==(const LogicalPosition&, const LogicalPosition&) = default;
};

struct RgbaColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
  friend bool operator==(const RgbaColour&, const RgbaColour&) = default;
};

enum class WindowTheme : std::uint8_t { Light, Dark };

struct WindowSettings {
  std::string label;
  bool created_at_start = true;
  // A page of the embedded front end.
  std::string page;
  std::string title;
  LogicalSize size;
  bool centred = false;
  std::optional<LogicalPosition> position;
  std::optional<LogicalSize> minimum_size;
  std::optional<LogicalSize> maximum_size;
  bool maximized = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool full_screen = false;
  bool focused_when_created = true;
  bool focusable = true;
  bool visible = true;
  bool decorated = true;
  bool title_visible = true;
  bool transparent = false;
  bool shadow = true;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  // Off: files dropped on the window are left to the page.
  bool shell_handles_file_drops = false;
  // None: the window follows the system theme.
  std::optional<WindowTheme> theme;
  RgbaColour background_colour;
  bool private_browsing = false;
  bool zoom_shortcuts = false;
  bool browser_extensions = false;
  // False: the shell's and the application's URI schemes are exposed in their HTTP form.
  bool schemes_over_https = false;
  bool scripts_enabled = true;
  bool link_previews = true;
  bool form_autofill = true;
  bool developer_tools = false;
  // None: the web view's defaults.
  std::optional<std::string> user_agent;
  std::optional<std::string> proxy_url;
  std::optional<std::string> web_data_directory;
  std::optional<std::string> parent_window;
  std::optional<std::string> window_class_name;
  std::optional<std::string> extra_browser_arguments;

  friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

// The application's main window: "main", maximised at start, 1280×760 centred when restored.
WindowSettings main_window_settings();

inline constexpr std::string_view kMainWindowLabel = "main";

}  // namespace tamrel
