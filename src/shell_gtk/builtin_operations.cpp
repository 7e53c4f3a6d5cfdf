#include "shell_gtk/builtin_operations.h"

#include <fmt/core.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "base/json/json.h"

namespace tamrel {
namespace {

using Handler = ShellOperationHandler;

std::expected<std::string, std::string> string_argument(const ShellOperationCall& call, std::string_view key) {
  const json::Value* value = call.args.is_object() ? call.args.as_object().find(key) : nullptr;
  if (value == nullptr || !value->is_string()) {
    return std::unexpected(fmt::format("invalid args for command {}: the member \"{}\" must be a string",
                                       call.operation, key));
  }
  return value->as_string();
}

std::expected<std::vector<std::string>, std::string> strings_argument(const ShellOperationCall& call,
                                                                      std::string_view key) {
  const json::Value* value = call.args.is_object() ? call.args.as_object().find(key) : nullptr;
  const auto refusal = [&] {
    return std::unexpected(fmt::format("invalid args for command {}: the member \"{}\" must be a list of strings",
                                       call.operation, key));
  };
  if (value == nullptr || !value->is_array()) return refusal();
  std::vector<std::string> strings;
  for (const json::Value& each : value->as_array()) {
    if (!each.is_string()) return refusal();
    strings.push_back(each.as_string());
  }
  return strings;
}

// Event names the pages and the back end use: letters, digits and "-/:_", at most 256 of them.
bool is_event_name(std::string_view name) {
  if (name.empty() || name.size() > 256) return false;
  for (char c : name) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                         c == '/' || c == ':' || c == '_';
    if (!allowed) return false;
  }
  return true;
}

std::expected<std::string, std::string> event_argument(const ShellOperationCall& call) {
  auto name = string_argument(call, "event");
  if (name && !is_event_name(*name)) {
    return std::unexpected(fmt::format("invalid args for command {}: the event name is not allowed", call.operation));
  }
  return name;
}

json::Value payload_argument(const ShellOperationCall& call) {
  const json::Value* payload = call.args.is_object() ? call.args.as_object().find("payload") : nullptr;
  return payload != nullptr ? *payload : json::Value(nullptr);
}

json::Value position_value(double x, double y) { return json::Value(json::Object{{"x", x}, {"y", y}}); }
json::Value size_value(double width, double height) {
  return json::Value(json::Object{{"width", width}, {"height", height}});
}

json::Value monitor_value(GdkMonitor* monitor) {
  if (monitor == nullptr) return json::Value(nullptr);
  GdkRectangle area{};
  GdkRectangle work{};
  gdk_monitor_get_geometry(monitor, &area);
  gdk_monitor_get_workarea(monitor, &work);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return json::Value(json::Object{
      {"name", model != nullptr ? json::Value(model) : json::Value(nullptr)},
      {"size", size_value(area.width * scale, area.height * scale)},
      {"position", position_value(area.x * scale, area.y * scale)},
      {"scaleFactor", static_cast<double>(scale)},
      {"workArea", json::Value(json::Object{{"position", position_value(work.x * scale, work.y * scale)},
                                            {"size", size_value(work.width * scale, work.height * scale)}})},
  });
}

// The window an operation acts for: the `label` it names, else the caller's.
std::string target_label(const ShellOperationCall& call) {
  const json::Value* label = call.args.is_object() ? call.args.as_object().find("label") : nullptr;
  return label != nullptr && label->is_string() ? label->as_string() : call.caller.window_label;
}

bool window_state_has(GtkWindow* window, GdkWindowState flag) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  return native != nullptr && (gdk_window_get_state(native) & flag) != 0;
}

// One window query: computed on the user-interface thread from the target window.
using WindowQuery = std::function<json::Value(GtkWindow* window, WebKitWebView* view)>;

Handler window_handler(GtkShell& shell, WindowQuery query) {
  return [&shell, query = std::move(query)](const ShellOperationCall& call) -> ShellOperationResult {
    const std::string label = target_label(call);
    std::optional<json::Value> answer;
    bool found = false;
    const bool ran = shell.run_on_ui_and_wait([&] {
      GtkWindow* window = shell.gtk_window(label);
      if (window == nullptr) return;
      found = true;
      answer = query(window, shell.web_view(label));
    });
    if (!ran) return std::unexpected(std::string("The application's event loop has stopped."));
    if (!found) return std::unexpected(fmt::format("window not found: {}", label));
    return std::move(*answer);
  };
}

WindowQuery flag_query(std::function<bool(GtkWindow*)> read) {
  return [read = std::move(read)](GtkWindow* window, WebKitWebView*) { return json::Value(read(window)); };
}

void register_window_operations(GtkShell& shell) {
  ShellOperationRouter& router = shell.router();
  const auto add = [&](std::string_view operation, WindowQuery query) {
    router.register_handler("window", std::string(operation), window_handler(shell, std::move(query)));
  };
  router.register_handler("window", "list", [&shell](const ShellOperationCall&) -> ShellOperationResult {
    json::Array labels;
    for (std::string& label : shell.window_labels()) labels.emplace_back(std::move(label));
    return json::Value(std::move(labels));
  });
  add("scale_factor", [](GtkWindow* window, WebKitWebView*) {
    return json::Value(static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(window))));
  });
  add("inner_position", [](GtkWindow* window, WebKitWebView*) {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
    int x = 0;
    int y = 0;
    if (GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window))) gdk_window_get_origin(native, &x, &y);
    return position_value(x * scale, y * scale);
  });
  add("outer_position", [](GtkWindow* window, WebKitWebView*) {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
    GdkRectangle frame{};
    if (GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window))) gdk_window_get_frame_extents(native, &frame);
    return position_value(frame.x * scale, frame.y * scale);
  });
  add("inner_size", [](GtkWindow* window, WebKitWebView*) {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    return size_value(width * scale, height * scale);
  });
  add("outer_size", [](GtkWindow* window, WebKitWebView*) {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
    GdkRectangle frame{};
    if (GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window))) gdk_window_get_frame_extents(native, &frame);
    return size_value(frame.width * scale, frame.height * scale);
  });
  add("is_full_screen", flag_query([](GtkWindow* window) { return window_state_has(window, GDK_WINDOW_STATE_FULLSCREEN); }));
  add("is_minimized", flag_query([](GtkWindow* window) { return window_state_has(window, GDK_WINDOW_STATE_ICONIFIED); }));
  add("is_maximized", flag_query([](GtkWindow* window) { return gtk_window_is_maximized(window) != FALSE; }));
  add("is_focused", flag_query([](GtkWindow* window) { return gtk_window_is_active(window) != FALSE; }));
  add("is_decorated", flag_query([](GtkWindow* window) { return gtk_window_get_decorated(window) != FALSE; }));
  add("is_resizable", flag_query([](GtkWindow* window) { return gtk_window_get_resizable(window) != FALSE; }));
  add("is_maximizable", flag_query([](GtkWindow* window) { return gtk_window_get_resizable(window) != FALSE; }));
  add("is_minimizable", flag_query([](GtkWindow*) { return true; }));
  add("is_closable", flag_query([](GtkWindow* window) { return gtk_window_get_deletable(window) != FALSE; }));
  add("is_visible", flag_query([](GtkWindow* window) { return gtk_widget_get_visible(GTK_WIDGET(window)) != FALSE; }));
  add("is_enabled", flag_query([](GtkWindow* window) { return gtk_widget_get_sensitive(GTK_WIDGET(window)) != FALSE; }));
  add("is_always_on_top", flag_query([](GtkWindow* window) { return window_state_has(window, GDK_WINDOW_STATE_ABOVE); }));
  add("title", [](GtkWindow* window, WebKitWebView*) {
    const char* title = gtk_window_get_title(window);
    return json::Value(title != nullptr ? title : "");
  });
  add("current_monitor", [](GtkWindow* window, WebKitWebView*) {
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    return native != nullptr ? monitor_value(gdk_display_get_monitor_at_window(gdk_window_get_display(native), native))
                             : json::Value(nullptr);
  });
  add("primary_monitor", [](GtkWindow* window, WebKitWebView*) {
    return monitor_value(gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(window))));
  });
  add("available_monitors", [](GtkWindow* window, WebKitWebView*) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    json::Array monitors;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      monitors.push_back(monitor_value(gdk_display_get_monitor(display, i)));
    }
    return json::Value(std::move(monitors));
  });
  add("cursor_position", [](GtkWindow* window, WebKitWebView*) {
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window)));
    int x = 0;
    int y = 0;
    if (GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr) {
      gdk_device_get_position(pointer, nullptr, &x, &y);
    }
    return position_value(x, y);
  });
  add("theme", [](GtkWindow*, WebKitWebView*) {
    gboolean prefer_dark = FALSE;
    gchar* theme = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme,
                 nullptr);
    const bool dark = prefer_dark != FALSE || (theme != nullptr && std::string_view(theme).ends_with("-dark"));
    g_free(theme);
    return json::Value(dark ? "dark" : "light");
  });
  // Mobile and macOS notions; this platform has none.
  add("activity_name", [](GtkWindow*, WebKitWebView*) { return json::Value(nullptr); });
  add("scene_identifier", [](GtkWindow*, WebKitWebView*) { return json::Value(nullptr); });
  add("internal_toggle_maximize", [](GtkWindow* window, WebKitWebView*) {
    if (gtk_window_get_resizable(window)) {
      if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
      } else {
        gtk_window_maximize(window);
      }
    }
    return json::Value(nullptr);
  });
  router.register_handler("window", "monitor_from_point",
                          [&shell](const ShellOperationCall& call) -> ShellOperationResult {
                            const json::Value* x = call.args.is_object() ? call.args.as_object().find("x") : nullptr;
                            const json::Value* y = call.args.is_object() ? call.args.as_object().find("y") : nullptr;
                            if (x == nullptr || y == nullptr || !x->is_number() || !y->is_number()) {
                              return std::unexpected(
                                  std::string("invalid args for command monitor_from_point: x and y must be numbers"));
                            }
                            json::Value answer(nullptr);
                            if (!shell.run_on_ui_and_wait([&] {
                                  GdkDisplay* display = gdk_display_get_default();
                                  if (display == nullptr) return;
                                  answer = monitor_value(gdk_display_get_monitor_at_point(
                                      display, static_cast<int>(x->to_f64()), static_cast<int>(y->to_f64())));
                                })) {
                              return std::unexpected(std::string("The application's event loop has stopped."));
                            }
                            return answer;
                          });
}

void register_webview_operations(GtkShell& shell) {
  ShellOperationRouter& router = shell.router();
  router.register_handler("webview", "list", [&shell](const ShellOperationCall&) -> ShellOperationResult {
    json::Array views;
    for (std::string& label : shell.window_labels()) {
      views.emplace_back(json::Object{{"label", label}, {"windowLabel", label}});
    }
    return json::Value(std::move(views));
  });
  router.register_handler("webview", "position", window_handler(shell, [](GtkWindow* window, WebKitWebView* view) {
                            int x = 0;
                            int y = 0;
                            if (view != nullptr) {
                              gtk_widget_translate_coordinates(GTK_WIDGET(view), GTK_WIDGET(window), 0, 0, &x, &y);
                            }
                            const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
                            return position_value(x * scale, y * scale);
                          }));
  router.register_handler("webview", "size", window_handler(shell, [](GtkWindow* window, WebKitWebView* view) {
                            const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
                            GtkWidget* widget = view != nullptr ? GTK_WIDGET(view) : GTK_WIDGET(window);
                            return size_value(gtk_widget_get_allocated_width(widget) * scale,
                                              gtk_widget_get_allocated_height(widget) * scale);
                          }));
  // Developer tools are off in this application; the toggle changes nothing.
  router.register_handler("webview", "toggle_developer_tools",
                          [](const ShellOperationCall&) { return ShellOperationResult(std::in_place); });
}

void register_event_operations(GtkShell& shell) {
  ShellOperationRouter& router = shell.router();
  static std::atomic<std::uint64_t> next_listener{1};
  router.register_handler("event", "listen", [&shell](const ShellOperationCall& call) -> ShellOperationResult {
    auto event = event_argument(call);
    if (!event) return std::unexpected(event.error());
    shell.set_page_listening(call.caller.webview_label, *event, true);
    return json::Value(next_listener.fetch_add(1));
  });
  router.register_handler("event", "unlisten", [&shell](const ShellOperationCall& call) -> ShellOperationResult {
    auto event = event_argument(call);
    if (!event) return std::unexpected(event.error());
    shell.set_page_listening(call.caller.webview_label, *event, false);
    return json::Value(nullptr);
  });
  router.register_handler("event", "emit", [&shell](const ShellOperationCall& call) -> ShellOperationResult {
    auto event = event_argument(call);
    if (!event) return std::unexpected(event.error());
    shell.deliver_page_event(*event, payload_argument(call), std::nullopt);
    return json::Value(nullptr);
  });
  router.register_handler("event", "emit_to", [&shell](const ShellOperationCall& call) -> ShellOperationResult {
    auto event = event_argument(call);
    if (!event) return std::unexpected(event.error());
    const json::Value* target = call.args.is_object() ? call.args.as_object().find("target") : nullptr;
    const json::Value* label = target != nullptr && target->is_object() ? target->as_object().find("label") : target;
    if (label == nullptr || !label->is_string()) {
      return std::unexpected(std::string("invalid args for command emit_to: the target must name a label"));
    }
    shell.deliver_page_event(*event, payload_argument(call), label->as_string());
    return json::Value(nullptr);
  });
}

void register_app_operations(GtkShell& shell, const ApplicationContext& context) {
  ShellOperationRouter& router = shell.router();
  const ApplicationConfiguration& configuration = context.configuration();
  const auto constant = [&](std::string_view operation, json::Value value) {
    router.register_handler("app", std::string(operation),
                            [value = std::move(value)](const ShellOperationCall&) -> ShellOperationResult {
                              return value;
                            });
  };
  constant("version", json::Value(configuration.version.text()));
  constant("name", json::Value(configuration.product_name));
  constant("shell_version", json::Value(fmt::format("gtk {}.{}.{}, webkitgtk {}.{}.{}", gtk_get_major_version(),
                                                    gtk_get_minor_version(), gtk_get_micro_version(),
                                                    webkit_get_major_version(), webkit_get_minor_version(),
                                                    webkit_get_micro_version())));
  constant("identifier", json::Value(configuration.identifier));
  // Not installed from a package format the application knows.
  constant("bundle_type", json::Value(nullptr));
  // The application module sends no events on this platform; listeners are accepted and never
  // called.
  constant("register_listener", json::Value(nullptr));
  constant("remove_listener", json::Value(nullptr));
  constant("supports_multiple_windows", json::Value(true));
}

// The standard directories by the front end's numbering of them.
std::optional<std::filesystem::path> base_directory(GtkShell& shell, std::uint64_t number) {
  const auto special = [](GUserDirectory which) -> std::optional<std::filesystem::path> {
    const char* path = g_get_user_special_dir(which);
    if (path == nullptr) return std::nullopt;
    return std::filesystem::path(path);
  };
  const std::filesystem::path home = g_get_home_dir();
  const std::filesystem::path data = g_get_user_data_dir();
  const std::filesystem::path config = g_get_user_config_dir();
  const std::filesystem::path cache = g_get_user_cache_dir();
  const auto app_data = shell.application_data_directory();
  const std::string identifier = app_data ? app_data->filename().string() : std::string("tamrel");
  switch (number) {
    case 1: return special(G_USER_DIRECTORY_MUSIC);
    case 2: return cache;
    case 3: return config;
    case 4: return data;
    case 5: return data;
    case 6: return special(G_USER_DIRECTORY_DOCUMENTS);
    case 7: return special(G_USER_DIRECTORY_DOWNLOAD);
    case 8: return special(G_USER_DIRECTORY_PICTURES);
    case 9: return special(G_USER_DIRECTORY_PUBLIC_SHARE);
    case 10: return special(G_USER_DIRECTORY_VIDEOS);
    case 11: return shell.resource_directory();
    case 12: return std::filesystem::path(g_get_tmp_dir());
    case 13: return config / identifier;
    case 14: return app_data ? std::optional(*app_data) : std::nullopt;
    case 15: return data / identifier;
    case 16: return cache / identifier;
    case 17: return data / identifier / "logs";
    case 18: return special(G_USER_DIRECTORY_DESKTOP);
    case 19: return home / ".local" / "bin";
    case 20: return data / "fonts";
    case 21: return home;
    case 22: {
      const char* runtime = g_get_user_runtime_dir();
      return runtime != nullptr ? std::optional(std::filesystem::path(runtime)) : std::nullopt;
    }
    case 23: return special(G_USER_DIRECTORY_TEMPLATES);
    default: return std::nullopt;
  }
}

ShellOperationResult path_text(const std::filesystem::path& path) { return json::Value(path.string()); }

void register_path_operations(GtkShell& shell) {
  ShellOperationRouter& router = shell.router();
  router.register_handler("path", "resolve_directory", [&shell](const ShellOperationCall& call) -> ShellOperationResult {
    const json::Value* number = call.args.is_object() ? call.args.as_object().find("directory") : nullptr;
    if (number == nullptr || number->kind() != json::Value::Kind::Unsigned) {
      return std::unexpected(std::string("invalid args for command resolve_directory: unknown directory"));
    }
    auto directory = base_directory(shell, number->as_u64());
    if (!directory) return std::unexpected(std::string("unknown path"));
    const json::Value* relative = call.args.as_object().find("path");
    if (relative != nullptr && relative->is_string() && !relative->as_string().empty()) {
      const std::filesystem::path joined = (*directory / relative->as_string()).lexically_normal();
      return path_text(joined);
    }
    return path_text(*directory);
  });
  router.register_handler("path", "resolve", [](const ShellOperationCall& call) -> ShellOperationResult {
    auto paths = strings_argument(call, "paths");
    if (!paths) return std::unexpected(paths.error());
    std::error_code ignored;
    std::filesystem::path resolved = std::filesystem::current_path(ignored);
    for (const std::string& each : *paths) resolved /= each;
    return path_text(resolved.lexically_normal());
  });
  router.register_handler("path", "normalize", [](const ShellOperationCall& call) -> ShellOperationResult {
    auto path = string_argument(call, "path");
    if (!path) return std::unexpected(path.error());
    return path_text(std::filesystem::path(*path).lexically_normal());
  });
  router.register_handler("path", "join", [](const ShellOperationCall& call) -> ShellOperationResult {
    auto paths = strings_argument(call, "paths");
    if (!paths) return std::unexpected(paths.error());
    std::filesystem::path joined;
    for (const std::string& each : *paths) joined /= each;
    return path_text(joined.lexically_normal());
  });
  router.register_handler("path", "dirname", [](const ShellOperationCall& call) -> ShellOperationResult {
    auto path = string_argument(call, "path");
    if (!path) return std::unexpected(path.error());
    return path_text(std::filesystem::path(*path).parent_path());
  });
  router.register_handler("path", "extname", [](const ShellOperationCall& call) -> ShellOperationResult {
    auto path = string_argument(call, "path");
    if (!path) return std::unexpected(path.error());
    const std::string extension = std::filesystem::path(*path).extension().string();
    if (extension.size() < 2) return std::unexpected(std::string("path does not have an extension"));
    return json::Value(extension.substr(1));
  });
  router.register_handler("path", "basename", [](const ShellOperationCall& call) -> ShellOperationResult {
    auto path = string_argument(call, "path");
    if (!path) return std::unexpected(path.error());
    std::string name = std::filesystem::path(*path).filename().string();
    const json::Value* suffix = call.args.as_object().find("ext");
    if (suffix != nullptr && suffix->is_string() && name.ends_with(suffix->as_string())) {
      name.resize(name.size() - suffix->as_string().size());
    }
    return json::Value(std::move(name));
  });
  router.register_handler("path", "is_absolute", [](const ShellOperationCall& call) -> ShellOperationResult {
    auto path = string_argument(call, "path");
    if (!path) return std::unexpected(path.error());
    return json::Value(std::filesystem::path(*path).is_absolute());
  });
}

}  // namespace

void register_builtin_operations(GtkShell& shell, const ApplicationContext& context) {
  register_event_operations(shell);
  register_app_operations(shell, context);
  register_path_operations(shell);
  register_window_operations(shell);
  register_webview_operations(shell);
}

}  // namespace tamrel
