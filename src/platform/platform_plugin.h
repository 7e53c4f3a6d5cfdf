// Plugins of the desktop shell and the application's own one. A ShellPlugin is what a shell
// builder adds: a name (lower-case words joined by hyphens, as shells require), the commands it
// answers itself, whether it hooks events, navigation or page loads, its configuration, and a
// setup step the shell runs once while it sets its plugins up, before the application's own
// setup step.
//
// build_platform_plugin answers "tamrel-platform": no commands (the platform services the front
// end calls are ordinary commands of the command table), no hooks, no configuration, and a setup
// step that succeeds. Built on the thread that builds the shell; the plugin is plain data after.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "base/json/value.h"

namespace tamrel {

struct ShellPlugin {
  std::string name;
  std::vector<std::string> commands;
  bool hooks_events = false;
  bool hooks_navigation = false;
  bool hooks_page_load = false;
  std::optional<json::Value> configuration;
  std::function<Result<void>()> setup;
};

inline constexpr std::string_view kPlatformPluginName = "tamrel-platform";

// Whether `name` is a plugin name: lower-case ASCII words of letters and digits, joined by
// single hyphens.
bool is_valid_plugin_name(std::string_view name);

// The plugin named `name` with only a setup step; refuses a malformed name.
Result<ShellPlugin> build_shell_plugin(std::string_view name, std::function<Result<void>()> setup);

// The application's platform plugin. Its name is fixed and valid, so building cannot fail; if
// it ever did, that would be a programming error and the program stops.
ShellPlugin build_platform_plugin();

}  // namespace tamrel
