// The answers of the web view's schemes: front-end pages with their policy header, 404 for
// anything not embedded, 403 without reading for a file outside the images folder, and
// "Cache-Control: no-store" on every answer.
#include "shell_gtk/scheme_responses.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "startup/embedded_asset_table.h"
#include "tests/support/temporary_directory.h"

namespace tamrel {
namespace {

using testing::TemporaryDirectory;

void write_file(const std::filesystem::path& path, std::string_view contents) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

const ApplicationContext& context() {
  static const std::shared_ptr<const ApplicationContext> built = [] {
    auto result = generate_application_context();
    if (!result) throw std::runtime_error(result.error().message);
    return *result;
  }();
  return *built;
}

std::optional<std::string> header(const SchemeResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

// The key of the bundle's main file with `extension` (its name carries a build hash).
std::string main_bundle_file(std::string_view extension) {
  for (const EmbeddedAssetEntry& entry : embedded_frontend_table().entries) {
    if (entry.key.starts_with("/assets/index-") && entry.key.ends_with(extension)) return std::string(entry.key);
  }
  return "/assets/index-missing" + std::string(extension);
}

TEST(SchemeResponses, FrontEndPagesCarryThePolicyAndUnknownPathsAnswerNotFound) {
  struct Case {
    std::string path;
    int status;
    const char* content_type;
    bool has_policy;
  };
  const Case cases[] = {
      {"/", 200, "text/html", true},
      {"/index.html", 200, "text/html", true},
      {main_bundle_file(".js"), 200, "text/javascript", false},
      {main_bundle_file(".css"), 200, "text/css", false},
      {"/licenses/index.json", 200, "application/json", false},
      {"/missing.html", 404, "text/plain", false},
      {"/../index.html", 404, "text/plain", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const SchemeResponse response = frontend_response(context(), c.path);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.content_type, c.content_type);
    EXPECT_EQ(header(response, "Cache-Control"), "no-store");
    EXPECT_EQ(header(response, "Content-Security-Policy").has_value(), c.has_policy);
    if (c.has_policy) {
      EXPECT_EQ(*header(response, "Content-Security-Policy"), context().served_policy("/index.html"));
    }
    if (c.status == 200) {
      EXPECT_FALSE(response.body.empty());
    }
  }
}

TEST(SchemeResponses, FileAssetsOpenOnlyBelowTheImagesFolder) {
  TemporaryDirectory data;
  write_file(data.path() / "assets" / "images" / "card.png", "png bytes");
  write_file(data.path() / "library.sqlite3", "the library");

  const SchemeResponse image = file_asset_response(data.path(), "/" + (data.path() / "assets/images/card.png").string());
  EXPECT_EQ(image.status, 200);
  EXPECT_EQ(image.content_type, "image/png");
  EXPECT_TRUE(image.file.valid());
  EXPECT_EQ(image.file_size, 9u);
  EXPECT_EQ(header(image, "Cache-Control"), "no-store");

  for (const std::string& path : {(data.path() / "library.sqlite3").string(),
                                 (data.path() / "assets/images/../../library.sqlite3").string(), std::string("/etc/hostname"),
                                 (data.path() / "assets/images/absent.png").string()}) {
    SCOPED_TRACE(path);
    const SchemeResponse refused = file_asset_response(data.path(), "/" + path);
    EXPECT_EQ(refused.status, 403);
    EXPECT_FALSE(refused.file.valid());
    EXPECT_EQ(refused.body, "Forbidden");
    EXPECT_EQ(header(refused, "Cache-Control"), "no-store");
  }
}

TEST(SchemeResponses, ManagedAssetsAndUnknownAddressesAnswerNotFound) {
  const SchemeResponse managed = serve_asset_protocol("tamrel-asset://localhost/image/abc");
  const SchemeResponse unknown = not_found_response();
  for (const SchemeResponse* response : {&managed, &unknown}) {
    EXPECT_EQ(response->status, 404);
    EXPECT_EQ(header(*response, "Cache-Control"), "no-store");
  }
}

TEST(SchemeResponses, OnlyTheApplicationOriginIsAFrontEndAddress) {
  EXPECT_TRUE(is_frontend_address("tamrel://localhost"));
  EXPECT_TRUE(is_frontend_address("tamrel://localhost/index.html"));
  EXPECT_FALSE(is_frontend_address("tamrel://localhost.example.com/"));
  EXPECT_FALSE(is_frontend_address("tamrel://localhost:8080/"));
  EXPECT_FALSE(is_frontend_address("https://localhost/"));
  EXPECT_FALSE(is_frontend_address("tamrel://other/"));
}

}  // namespace
}  // namespace tamrel
