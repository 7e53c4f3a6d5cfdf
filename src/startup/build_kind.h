// The kind of build, fixed when the program is built (the TAMREL_DEVELOPMENT_BUILD option):
// a development build carries the application identifier followed by ".dev", a release build
// the plain one. Nothing else of the application context differs between the two. Constant;
// any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace tamrel {

enum class BuildKind : std::uint8_t { Release, Development };

inline constexpr std::string_view kReleaseApplicationIdentifier = "io.vantor.kelbrand.tamrel";
inline constexpr std::string_view kDevelopmentApplicationIdentifier = "io.vantor.kelbrand.tamrel.dev";

// The kind this program was built as.
BuildKind this_build_kind();

constexpr std::string_view application_identifier_for(BuildKind kind) {
  return kind == BuildKind::Development ? kDevelopmentApplicationIdentifier : kReleaseApplicationIdentifier;
}

}  // namespace tamrel
