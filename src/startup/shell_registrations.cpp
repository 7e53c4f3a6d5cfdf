#include "startup/shell_registrations.h"

namespace tamrel {

std::vector<ShellRegistration> application_shell_registrations() {
  std::vector<ShellRegistration> registrations;
  registrations.push_back({ShellRegistrationKind::uri_scheme, std::string(kAssetUriScheme), std::nullopt});
  ShellPlugin platform = build_platform_plugin();
  std::string platform_name = platform.name;
  registrations.push_back({ShellRegistrationKind::application_plugin, std::move(platform_name), std::move(platform)});
  registrations.push_back({ShellRegistrationKind::shell_plugin, std::string(kDialogPluginName), std::nullopt});
  registrations.push_back({ShellRegistrationKind::shell_plugin, std::string(kOpenerPluginName), std::nullopt});
  return registrations;
}

}  // namespace tamrel
