// What the application's run function registers with the shell builder, in order: the custom
// URI scheme "tamrel-asset" (the front end's reads of managed images and document assets), the
// platform plugin "tamrel-platform", then the shell's dialog and opener plugins. The shell adds
// its own built-in plugins itself. The GTK shell walks this list when it is built; the order is
// the registration order. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform_plugin.h"

namespace tamrel {

inline constexpr std::string_view kAssetUriScheme = "tamrel-asset";
inline constexpr std::string_view kDialogPluginName = "dialog";
inline constexpr std::string_view kOpenerPluginName = "opener";

enum class ShellRegistrationKind : std::uint8_t {
  uri_scheme,
  application_plugin,  // built here, carried in `plugin`
  shell_plugin,        // provided by the shell, named only
};

struct ShellRegistration {
  ShellRegistrationKind kind = ShellRegistrationKind::uri_scheme;
  std::string name;
  std::optional<ShellPlugin> plugin;
};

std::vector<ShellRegistration> application_shell_registrations();

}  // namespace tamrel
