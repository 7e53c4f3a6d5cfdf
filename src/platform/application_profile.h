// The application's two profiles and the check that a build runs under its own. The production
// and the development profile each have their own application identifier, and with it their own
// data directory and learner library; a build must never open the other profile's library.
// Start-up (stage `application_profile`) calls check_application_profile before it touches the
// library. The build kind itself is fixed when the program is built (startup/build_kind.h says
// which one this program is). Pure functions and constants; any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace tamrel {

enum class BuildKind : std::uint8_t { Release, Development };

inline constexpr std::string_view kReleaseApplicationIdentifier = "io.vantor.kelbrand.tamrel";
inline constexpr std::string_view kDevelopmentApplicationIdentifier = "io.vantor.kelbrand.tamrel.dev";

constexpr std::string_view application_identifier_for(BuildKind kind) {
  return kind == BuildKind::Development ? kDevelopmentApplicationIdentifier : kReleaseApplicationIdentifier;
}

enum class ApplicationProfile : std::uint8_t { Production, Development };

// "production" or "development", as messages name them.
std::string_view application_profile_name(ApplicationProfile profile);

// The profile of `identifier` when it fits `build_kind` and `data_directory` is that
// identifier's own directory (its last component, valid UTF-8, equals the identifier exactly);
// otherwise the sentence that stops start-up. Trailing separators of the directory do not count.
std::expected<ApplicationProfile, std::string> check_application_profile(std::string_view identifier,
                                                                         const std::filesystem::path& data_directory,
                                                                         BuildKind build_kind);

}  // namespace tamrel
