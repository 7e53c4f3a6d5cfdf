#include "platform/application_profile.h"

#include <fmt/core.h>

#include <optional>

#include "base/utf8.h"

namespace tamrel {
namespace {

// The directory's last component as text: none for the root, an empty path, "." or "..", or a
// component that is not valid UTF-8.
std::optional<std::string_view> last_component(const std::string& native) {
  std::string_view text = native;
  while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
  const std::size_t separator = text.rfind('/');
  const std::string_view component = separator == std::string_view::npos ? text : text.substr(separator + 1);
  if (component.empty() || component == "." || component == "..") return std::nullopt;
  if (!utf8::is_valid(component)) return std::nullopt;
  return component;
}

}  // namespace

std::string_view application_profile_name(ApplicationProfile profile) {
  return profile == ApplicationProfile::Development ? "development" : "production";
}

std::expected<ApplicationProfile, std::string> check_application_profile(std::string_view identifier,
                                                                         const std::filesystem::path& data_directory,
                                                                         BuildKind build_kind) {
  ApplicationProfile profile = ApplicationProfile::Production;
  if (identifier == kDevelopmentApplicationIdentifier) {
    profile = ApplicationProfile::Development;
  } else if (identifier != kReleaseApplicationIdentifier) {
    return std::unexpected(fmt::format("Unsupported desktop application identifier {}. Expected {} or {}.", identifier,
                                       kReleaseApplicationIdentifier, kDevelopmentApplicationIdentifier));
  }
  if (build_kind == BuildKind::Development && profile == ApplicationProfile::Production) {
    return std::unexpected(fmt::format(
        "A desktop debug/development build resolved the production Tamrel identifier. Startup was refused before "
        "opening the learner library. Use the maintained development wrapper so the build uses {}.",
        kDevelopmentApplicationIdentifier));
  }
  if (build_kind == BuildKind::Release && profile == ApplicationProfile::Development) {
    return std::unexpected(
        fmt::format("A desktop release build resolved the development Tamrel identifier. Startup was refused because "
                    "release builds must use {}.",
                    kReleaseApplicationIdentifier));
  }
  const std::optional<std::string_view> component = last_component(data_directory.native());
  if (!component) {
    return std::unexpected(fmt::format("Could not verify the Tamrel application-data directory for the {} profile.",
                                       application_profile_name(profile)));
  }
  if (*component != identifier) {
    return std::unexpected(fmt::format(
        "The {} Tamrel profile resolved application data under {} instead of {}. Startup was refused before opening "
        "the learner library.",
        application_profile_name(profile), *component, identifier));
  }
  return profile;
}

}  // namespace tamrel
