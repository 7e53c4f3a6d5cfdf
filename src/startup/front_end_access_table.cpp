// The operations the front end may call directly, per module, and those it may not. The
// allowed operations of every module are exactly its default set; the front end reaches
// everything else it needs through the application's own commands.
#include "startup/access_table.h"

#include <array>

namespace tamrel {
namespace {

using namespace std::string_view_literals;

// Application: reading who and what the application is, and its own events.
constexpr std::array kAppAllowed = {
    "version"sv,           "name"sv,           "shell_version"sv,   "identifier"sv,
    "bundle_type"sv,       "register_listener"sv, "remove_listener"sv, "supports_multiple_windows"sv,
};
constexpr std::array kAppRefused = {
    "hide"sv,        "show"sv,      "default_window_icon"sv, "data_store_identifiers"sv,
    "remove_data_store"sv, "set_theme"sv, "set_dock_visibility"sv,
};

constexpr std::array kEventAllowed = {"listen"sv, "unlisten"sv, "emit"sv, "emit_to"sv};

// Creating an image from a file path lets the page read any image file the user can read;
// whoever implements it scopes it to the application data directory.
constexpr std::array kImageAllowed = {"from_rgba"sv, "from_bytes"sv, "from_path"sv, "rgba"sv, "size"sv};

constexpr std::array kMenuAllowed = {
    "create"sv,          "create_default"sv,    "append"sv,         "prepend"sv,
    "insert"sv,          "remove"sv,            "remove_at"sv,      "items"sv,
    "get"sv,             "popup"sv,             "set_as_app_menu"sv, "set_as_window_menu"sv,
    "set_as_macos_window_menu"sv, "set_as_macos_help_menu"sv, "text"sv, "set_text"sv,
    "is_enabled"sv,      "set_enabled"sv,       "set_accelerator"sv, "is_checked"sv,
    "set_checked"sv,     "set_icon"sv,
};

constexpr std::array kPathAllowed = {
    "resolve_directory"sv, "resolve"sv, "normalize"sv, "join"sv,
    "dirname"sv,           "extname"sv, "basename"sv,  "is_absolute"sv,
};

constexpr std::array kResourceAllowed = {"close"sv};

constexpr std::array kTrayAllowed = {
    "create"sv,      "get_by_id"sv,  "remove_by_id"sv,       "set_icon"sv,
    "set_menu"sv,    "set_tooltip"sv, "set_title"sv,         "set_visible"sv,
    "set_temporary_icon_folder"sv, "set_icon_as_template"sv, "set_icon_with_template"sv,
    "set_menu_on_left_click"sv,
};

constexpr std::array kWebviewAllowed = {"list"sv, "position"sv, "size"sv, "toggle_developer_tools"sv};
constexpr std::array kWebviewRefused = {
    "create"sv,   "create_window"sv, "close"sv,        "hide"sv,
    "show"sv,     "set_position"sv,  "set_size"sv,     "set_focus"sv,
    "set_zoom"sv, "set_background_colour"sv, "set_auto_resize"sv, "reparent"sv,
    "print"sv,    "clear_all_browsing_data"sv,
};

// Reading the window's state only; the one change allowed is the shell's own maximise toggle
// behind its drag region.
constexpr std::array kWindowAllowed = {
    "list"sv,            "scale_factor"sv,     "inner_position"sv,  "outer_position"sv,
    "inner_size"sv,      "outer_size"sv,       "is_full_screen"sv,  "is_minimized"sv,
    "is_maximized"sv,    "is_focused"sv,       "is_decorated"sv,    "is_resizable"sv,
    "is_maximizable"sv,  "is_minimizable"sv,   "is_closable"sv,     "is_visible"sv,
    "is_enabled"sv,      "is_always_on_top"sv, "title"sv,           "current_monitor"sv,
    "primary_monitor"sv, "monitor_from_point"sv, "available_monitors"sv, "cursor_position"sv,
    "theme"sv,           "activity_name"sv,    "scene_identifier"sv, "internal_toggle_maximize"sv,
};
constexpr std::array kWindowRefused = {
    "create"sv,          "close"sv,             "destroy"sv,           "show"sv,
    "hide"sv,            "center"sv,            "maximize"sv,          "unmaximize"sv,
    "minimize"sv,        "unminimize"sv,        "toggle_maximize"sv,   "set_full_screen"sv,
    "set_simple_full_screen"sv, "set_focus"sv,  "set_focusable"sv,     "set_enabled"sv,
    "set_title"sv,       "set_icon"sv,          "set_size"sv,          "set_minimum_size"sv,
    "set_maximum_size"sv, "set_size_constraints"sv, "set_position"sv,  "set_resizable"sv,
    "set_maximizable"sv, "set_minimizable"sv,   "set_closable"sv,      "set_decorations"sv,
    "set_shadow"sv,      "set_effects"sv,       "set_background_colour"sv, "set_theme"sv,
    "set_title_bar_style"sv, "set_always_on_top"sv, "set_always_on_bottom"sv, "set_visible_on_all_workspaces"sv,
    "set_content_protected"sv, "set_skip_taskbar"sv, "set_cursor_grab"sv, "set_cursor_icon"sv,
    "set_cursor_position"sv, "set_cursor_visible"sv, "set_ignore_cursor_events"sv, "set_badge_count"sv,
    "set_badge_label"sv, "set_overlay_icon"sv,  "set_progress_bar"sv,  "request_user_attention"sv,
    "start_dragging"sv,  "start_resize_dragging"sv,
};

// Questions and confirmations are message boxes with other buttons.
constexpr std::array kDialogAllowed = {"message"sv, "open"sv, "save"sv};

// Links open within the opener's global scope; local paths never open from the page.
constexpr std::array kOpenerAllowed = {"open_url"sv, "reveal_item"sv};
constexpr std::array kOpenerRefused = {"open_path"sv};

// The platform plugin installs no handler for these: calls pass the check and find none.
constexpr std::array kPlatformAllowed = {"register_listener"sv, "remove_listener"sv};

constexpr std::array kModules = {
    ModuleOperations{"app", kAppAllowed, kAppRefused},
    ModuleOperations{"event", kEventAllowed, {}},
    ModuleOperations{"image", kImageAllowed, {}},
    ModuleOperations{"menu", kMenuAllowed, {}},
    ModuleOperations{"path", kPathAllowed, {}},
    ModuleOperations{"resource", kResourceAllowed, {}},
    ModuleOperations{"tray", kTrayAllowed, {}},
    ModuleOperations{"webview", kWebviewAllowed, kWebviewRefused},
    ModuleOperations{"window", kWindowAllowed, kWindowRefused},
    ModuleOperations{"dialog", kDialogAllowed, {}},
    ModuleOperations{kOpenerModule, kOpenerAllowed, kOpenerRefused},
    ModuleOperations{"tamrel-platform", kPlatformAllowed, {}},
};

// Mail, telephone and web links; nothing else.
constexpr std::array kOpenerUrlPatterns = {"mailto:*"sv, "tel:*"sv, "http://*"sv, "https://*"sv};

}  // namespace

std::span<const ModuleOperations> front_end_module_operations() { return kModules; }

AccessTable resolve_front_end_access_table() {
  AccessTable table;
  for (const ModuleOperations& module : kModules) {
    for (std::string_view operation : module.allowed) {
      AccessEntry entry;
      entry.window_patterns.emplace_back("main");
      table.allowed[OperationKey{std::string(module.module), std::string(operation)}].push_back(std::move(entry));
    }
  }
  AccessScope opener;
  for (std::string_view pattern : kOpenerUrlPatterns) {
    opener.allow.emplace_back(json::Object{{"url", pattern}});
  }
  table.global_scopes.emplace(std::string(kOpenerModule), std::move(opener));
  return table;
}

}  // namespace tamrel
