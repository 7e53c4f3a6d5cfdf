#include "shell_gtk/system_opener.h"

#include <gio/gio.h>

#include <string>

namespace tamrel {
namespace {

constexpr int kFileManagerTimeoutMs = 5'000;

CommandError opener_failure(GError* error) {
  CommandError failure("shell_open_failed",
                       std::string("The desktop could not open the item: ") + (error != nullptr ? error->message : "unknown error") + ".");
  if (error != nullptr) g_error_free(error);
  return failure;
}

bool show_items(const std::string& uri) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return false;
  }
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&uris, "s", uri.c_str());
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kFileManagerTimeoutMs, nullptr,
      &error);
  g_object_unref(bus);
  if (reply == nullptr) {
    g_clear_error(&error);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

}  // namespace

Result<void> launch_default_for_uri(std::string_view uri) {
  GError* error = nullptr;
  const std::string owned(uri);
  if (!g_app_info_launch_default_for_uri(owned.c_str(), nullptr, &error)) {
    return std::unexpected(opener_failure(error));
  }
  return {};
}

Result<void> reveal_in_file_manager(const std::filesystem::path& path) {
  GError* error = nullptr;
  const std::filesystem::path absolute = std::filesystem::absolute(path).lexically_normal();
  gchar* uri = g_filename_to_uri(absolute.c_str(), nullptr, &error);
  if (uri == nullptr) return std::unexpected(opener_failure(error));
  const std::string item(uri);
  g_free(uri);
  if (show_items(item)) return {};
  gchar* parent = g_filename_to_uri(absolute.parent_path().c_str(), nullptr, &error);
  if (parent == nullptr) return std::unexpected(opener_failure(error));
  const std::string folder(parent);
  g_free(parent);
  return launch_default_for_uri(folder);
}

}  // namespace tamrel
