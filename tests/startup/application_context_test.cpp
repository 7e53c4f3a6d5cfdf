// The application context: identity, package and window values, the build kind's identifier,
// the failure of a build whose fixed values do not parse, the stored and served policy, and
// the window icons.
#include "startup/application_context.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>

#include "startup/content_security_policy.h"

namespace tamrel {
namespace {

const ApplicationContext& context() {
  static const std::shared_ptr<const ApplicationContext> built = [] {
    auto result = generate_application_context();
    if (!result) throw std::runtime_error(result.error().message);
    return *result;
  }();
  return *built;
}

std::string size_text(const std::optional<LogicalSize>& size) {
  return size ? fmt::format("{}x{}", size->width, size->height) : "none";
}

TEST(AppContext, IdentityPackageAndMainWindowHoldTheFixedValues) {
  const ApplicationConfiguration& configuration = context().configuration();
  ASSERT_EQ(configuration.windows.size(), 1u);
  const WindowSettings& window = configuration.windows.front();
  const PackageInfo& package = context().package_info();
  const auto flag = [](bool value) { return std::string(value ? "yes" : "no"); };
  const auto text_or_none = [](const std::optional<std::string>& value) { return value.value_or("none"); };

  const struct {
    const char* item;
    std::string actual;
    std::string expected;
  } cases[] = {
      {"product name", configuration.product_name, "tamrel"},
      {"version", configuration.version.text(), "0.1.1"},
      {"version fields", fmt::format("{}/{}/{}", configuration.version.major, configuration.version.minor,
                                     configuration.version.patch), "0/1/1"},
      {"package name", package.name, "tamrel"},
      {"package version", package.version.text(), "0.1.1"},
      {"authors", fmt::format("{}", fmt::join(package.authors, ",")), "kelbrand"},
      {"description", package.description, "Local-first flashcards and study tools"},
      {"package's package name", package.package_name, "tamrel"},
      {"file-asset pattern", configuration.file_asset_pattern, "$APPDATA/assets/images/**/*"},
      {"development server", configuration.development_server.text(), "http://localhost:1420"},
      {"bundle icons", fmt::format("{}", fmt::join(configuration.bundle_icons, ",")),
       "icons/icon.png,icons/icon.icns,icons/icon.ico"},
      {"label", window.label, "main"},
      {"created at start", flag(window.created_at_start), "yes"},
      {"page", window.page, "index.html"},
      {"title", window.title, "tamrel"},
      {"size", size_text(window.size), "1280x760"},
      {"centred", flag(window.centred), "yes"},
      {"position", window.position ? "given" : "none", "none"},
      {"minimum size", size_text(window.minimum_size), "380x520"},
      {"maximum size", size_text(window.maximum_size), "none"},
      {"maximized", flag(window.maximized), "yes"},
      {"resizable", flag(window.resizable), "yes"},
      {"maximizable", flag(window.maximizable), "yes"},
      {"minimizable", flag(window.minimizable), "yes"},
      {"closable", flag(window.closable), "yes"},
      {"full screen", flag(window.full_screen), "no"},
      {"focused when created", flag(window.focused_when_created), "yes"},
      {"focusable", flag(window.focusable), "yes"},
      {"visible", flag(window.visible), "yes"},
      {"decorated", flag(window.decorated), "yes"},
      {"title visible", flag(window.title_visible), "yes"},
      {"transparent", flag(window.transparent), "no"},
      {"shadow", flag(window.shadow), "yes"},
      {"always on top", flag(window.always_on_top), "no"},
      {"always on bottom", flag(window.always_on_bottom), "no"},
      {"on all workspaces", flag(window.visible_on_all_workspaces), "no"},
      {"content protected", flag(window.content_protected), "no"},
      {"hidden from taskbar", flag(window.skip_taskbar), "no"},
      {"shell handles file drops", flag(window.shell_handles_file_drops), "no"},
      {"theme", window.theme ? "set" : "follows the system", "follows the system"},
      {"background", fmt::format("{} {} {} {}", window.background_colour.red, window.background_colour.green,
                                 window.background_colour.blue, window.background_colour.alpha),
       "13 17 23 255"},
      {"private browsing", flag(window.private_browsing), "no"},
      {"zoom shortcuts", flag(window.zoom_shortcuts), "no"},
      {"browser extensions", flag(window.browser_extensions), "no"},
      {"schemes over HTTPS", flag(window.schemes_over_https), "no"},
      {"scripts", flag(window.scripts_enabled), "yes"},
      {"link previews", flag(window.link_previews), "yes"},
      {"form autofill", flag(window.form_autofill), "yes"},
      {"developer tools", flag(window.developer_tools), "no"},
      {"user agent", text_or_none(window.user_agent), "none"},
      {"proxy", text_or_none(window.proxy_url), "none"},
      {"web data folder", text_or_none(window.web_data_directory), "none"},
      {"parent window", text_or_none(window.parent_window), "none"},
      {"window class", text_or_none(window.window_class_name), "none"},
      {"browser arguments", text_or_none(window.extra_browser_arguments), "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.item;
}

TEST(AppContext, IdentifierFollowsTheBuildKind) {
  for (const auto& [kind, identifier] : {std::pair{BuildKind::Release, "io.vantor.kelbrand.tamrel"},
                                         std::pair{BuildKind::Development, "io.vantor.kelbrand.tamrel.dev"}}) {
    ApplicationContextSource source;
    source.build_kind = kind;
    auto built = build_application_context(source);
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ((*built)->configuration().identifier, identifier);
    EXPECT_EQ((*built)->build_kind(), kind);
  }
  // This test binary is built with the same option as the library.
  const BuildKind expected = TAMREL_DEVELOPMENT_BUILD ? BuildKind::Development : BuildKind::Release;
  EXPECT_EQ(this_build_kind(), expected);
  EXPECT_EQ(context().configuration().identifier, application_identifier_for(expected));
}

TEST(AppContext, ValuesThatDoNotParseFailTheBuild) {
  for (const char* version : {"", "0.1", "0.1.1.1", "01.1.1", "0.1.1-", "0.1.1+", "0.1.x", "v0.1.1", "0.1.1-01",
                              "0.1.1-a..b", " 0.1.1", "18446744073709551616.0.0"}) {
    ApplicationContextSource source;
    source.version_text = version;
    auto built = build_application_context(source);
    ASSERT_FALSE(built.has_value()) << version;
    EXPECT_EQ(built.error().code, "application_context_invalid") << version;
  }
  for (const char* address : {"", "localhost:1420", "http://", "http://:1420", "http://local host:1420",
                              "http://localhost:99999", "http://localhost:", "http://user@localhost:1420",
                              "1http://localhost"}) {
    ApplicationContextSource source;
    source.development_server_text = address;
    auto built = build_application_context(source);
    ASSERT_FALSE(built.has_value()) << address;
    EXPECT_EQ(built.error().code, "application_context_invalid") << address;
  }
  ApplicationContextSource accepted;
  accepted.version_text = "1.0.0-rc.1+build.5";
  auto built = build_application_context(accepted);
  ASSERT_TRUE(built.has_value());
  EXPECT_EQ((*built)->configuration().version.pre_release, "rc.1");
  EXPECT_EQ((*built)->configuration().version.build, "build.5");
}

TEST(AppContext, StoredPolicyIsTheFixedStringWithoutScriptSource) {
  const std::string& policy = context().configuration().content_security_policy;
  EXPECT_EQ(policy,
            "default-src 'self'; base-uri 'none'; object-src 'none'; frame-src 'none'; connect-src 'self' ipc: "
            "http://ipc.localhost; img-src 'self' blob: asset: http://asset.localhost tamrel-asset: "
            "http://tamrel-asset.localhost https://tamrel-asset.localhost data:; media-src 'self' blob: "
            "tamrel-asset: http://tamrel-asset.localhost https://tamrel-asset.localhost; style-src 'self' "
            "'unsafe-inline'; font-src 'self' data:");
  EXPECT_EQ(policy.size(), 407u);
  EXPECT_EQ(policy.find("script-src"), std::string::npos);
}

TEST(AppContext, ServedPolicyAddsTheScriptHashesOfThePage) {
  const EmbeddedAssetTable& table = embedded_frontend_table();
  ASSERT_FALSE(table.global_script_hashes.empty());
  std::string expected_tail = "; script-src 'self'";
  for (std::string_view hash : table.global_script_hashes) {
    expected_tail += ' ';
    expected_tail += hash;
  }
  const std::string served = context().served_policy("/index.html");
  EXPECT_EQ(served, std::string(kStoredContentSecurityPolicy) + expected_tail);

  // A page without a list of its own gets exactly the global hashes.
  EXPECT_EQ(context().served_policy("/not-listed.html"), served);
  const std::vector<ContentSecurityHash> hashes = context().page_hashes("/index.html");
  ASSERT_EQ(hashes.size(), table.global_script_hashes.size());
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    EXPECT_EQ(hashes[i], (ContentSecurityHash{ContentSecurityHash::Kind::Script, table.global_script_hashes[i]}));
  }
  // The stored policy itself never changes.
  EXPECT_EQ(context().configuration().content_security_policy.size(), 407u);
}

TEST(AppContext, ServedPolicyPutsStyleHashesUnderStyleSource) {
  const ContentSecurityHash hashes[] = {{ContentSecurityHash::Kind::Script, "'sha256-script'"},
                                        {ContentSecurityHash::Kind::Style, "'sha256-style'"}};
  EXPECT_EQ(served_content_security_policy("default-src 'self' data:; style-src 'self'; font-src 'self'", hashes),
            "default-src 'self' data:; style-src 'self' 'sha256-style'; font-src 'self'; "
            "script-src 'self' data: 'sha256-script'");
}

TEST(AppContext, WindowIconsAreOurDrawnPixels) {
  const WindowIcon& icon = context().default_window_icon();
  EXPECT_EQ(icon.width, 16u);
  EXPECT_EQ(icon.height, 16u);
  ASSERT_EQ(icon.rgba.size(), 1024u);
  auto large = load_window_icon(WindowIconSize::Large1254);
  ASSERT_TRUE(large.has_value());
  EXPECT_EQ(large->width, 1254u);
  ASSERT_EQ(large->rgba.size(), 6290064u);
  const WindowIcon& large_icon = *large;
  for (const WindowIcon* drawn : {&icon, &large_icon}) {
    const std::size_t side = drawn->width;
    const auto alpha = [&](std::size_t x, std::size_t y) {
      return static_cast<unsigned char>(drawn->rgba[(y * side + x) * 4 + 3]);
    };
    EXPECT_EQ(alpha(0, 0), 0) << side;                  // rounded corner
    EXPECT_EQ(alpha(side / 2, side / 2), 255) << side;  // the tile's middle
  }
}

}  // namespace
}  // namespace tamrel
