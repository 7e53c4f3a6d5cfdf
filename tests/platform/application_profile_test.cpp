// The profile check: identifier against build kind, then the data directory's last component.
#include "platform/application_profile.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrel {
namespace {

constexpr std::string_view kProduction = "io.vantor.kelbrand.tamrel";
constexpr std::string_view kDevelopment = "io.vantor.kelbrand.tamrel.dev";

TEST(ApplicationProfile, IdentifierBuildKindAndDirectoryDecideTheProfileOrTheRefusal) {
  struct Case {
    std::string identifier;
    BuildKind build;
    std::string directory;
    std::optional<ApplicationProfile> profile;
    std::string refusal;
  };
  const std::string unsupported_blank =
      "Unsupported desktop application identifier io.vantor.kelbrand.tamrel . Expected io.vantor.kelbrand.tamrel or "
      "io.vantor.kelbrand.tamrel.dev.";
  const Case cases[] = {
      {std::string(kProduction), BuildKind::Release, "/home/a/.local/share/io.vantor.kelbrand.tamrel",
       ApplicationProfile::Production, ""},
      {std::string(kDevelopment), BuildKind::Development, "/data/io.vantor.kelbrand.tamrel.dev/",
       ApplicationProfile::Development, ""},
      {std::string(kProduction), BuildKind::Release, "/data/io.vantor.kelbrand.tamrel.dev", std::nullopt,
       "The production Tamrel profile resolved application data under io.vantor.kelbrand.tamrel.dev instead of "
       "io.vantor.kelbrand.tamrel. Startup was refused before opening the learner library."},
      {std::string(kDevelopment), BuildKind::Development, "/data/io.vantor.kelbrand.tamrel", std::nullopt,
       "The development Tamrel profile resolved application data under io.vantor.kelbrand.tamrel instead of "
       "io.vantor.kelbrand.tamrel.dev. Startup was refused before opening the learner library."},
      {std::string(kProduction), BuildKind::Development, "/data/io.vantor.kelbrand.tamrel", std::nullopt,
       "A desktop debug/development build resolved the production Tamrel identifier. Startup was refused before "
       "opening the learner library. Use the maintained development wrapper so the build uses "
       "io.vantor.kelbrand.tamrel.dev."},
      {std::string(kDevelopment), BuildKind::Release, "/data/io.vantor.kelbrand.tamrel.dev", std::nullopt,
       "A desktop release build resolved the development Tamrel identifier. Startup was refused because release "
       "builds must use io.vantor.kelbrand.tamrel."},
      {std::string(kProduction) + " ", BuildKind::Release, "/data/io.vantor.kelbrand.tamrel ", std::nullopt,
       unsupported_blank},
      {"IO.VANTOR.KELBRAND.TAMREL", BuildKind::Release, "/data/IO.VANTOR.KELBRAND.TAMREL", std::nullopt,
       "Unsupported desktop application identifier IO.VANTOR.KELBRAND.TAMREL. Expected io.vantor.kelbrand.tamrel or "
       "io.vantor.kelbrand.tamrel.dev."},
      {std::string(kProduction), BuildKind::Release, "/", std::nullopt,
       "Could not verify the Tamrel application-data directory for the production profile."},
      {std::string(kDevelopment), BuildKind::Development, "/data/..", std::nullopt,
       "Could not verify the Tamrel application-data directory for the development profile."},
      {std::string(kDevelopment), BuildKind::Development, "/data/io.vantor\xff.tamrel.dev", std::nullopt,
       "Could not verify the Tamrel application-data directory for the development profile."},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.identifier + " in " + each.directory);
    const auto checked = check_application_profile(each.identifier, each.directory, each.build);
    if (each.profile) {
      ASSERT_TRUE(checked.has_value()) << checked.error();
      EXPECT_EQ(*checked, *each.profile);
    } else {
      ASSERT_FALSE(checked.has_value());
      EXPECT_EQ(checked.error(), each.refusal);
    }
  }
  EXPECT_EQ(application_profile_name(ApplicationProfile::Production), "production");
  EXPECT_EQ(application_profile_name(ApplicationProfile::Development), "development");
}

}  // namespace
}  // namespace tamrel
