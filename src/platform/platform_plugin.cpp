#include "platform/platform_plugin.h"

#include <cstdio>
#include <cstdlib>

namespace tamrel {

namespace {
bool is_lower_word_character(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

CommandError invalid_plugin_name() {
  return {"invalid_plugin_name", "The plugin name must be lower-case words joined by hyphens."};
}
}  // namespace

bool is_valid_plugin_name(std::string_view name) {
  if (name.empty() || name.front() == '-' || name.back() == '-') return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '-') {
      if (name[i - 1] == '-') return false;
    } else if (!is_lower_word_character(name[i])) {
      return false;
    }
  }
  return true;
}

Result<ShellPlugin> build_shell_plugin(std::string_view name, std::function<Result<void>()> setup) {
  if (!is_valid_plugin_name(name)) {
    return std::unexpected(invalid_plugin_name());
  }
  ShellPlugin plugin;
  plugin.name = std::string(name);
  plugin.setup = std::move(setup);
  return plugin;
}

ShellPlugin build_platform_plugin() {
  auto plugin = build_shell_plugin(kPlatformPluginName, []() -> Result<void> { return {}; });
  if (!plugin) {
    std::fprintf(stderr, "tamrel: the platform plugin could not be built: %s\n", plugin.error().message.c_str());
    std::abort();
  }
  return std::move(*plugin);
}

}  // namespace tamrel
