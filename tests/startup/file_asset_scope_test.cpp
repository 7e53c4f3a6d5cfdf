// The file-asset scope: files below assets/images of the data directory open as descriptors;
// everything else, however it is spelled or linked, is refused.
#include "startup/file_asset_scope.h"

#include "base/percent_encoding.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_support.h"

namespace tamrel {
namespace {

using testing::TemporaryDirectory;
using testing::write_file;

class FileAssetScope : public ::testing::Test {
 protected:
  FileAssetScope() {
    write_file(images() / "a" / "b" / "c.png", "nested image");
    write_file(images() / "top.png", "top image");
    write_file(images() / "50% off.png", "percent image");
    write_file(data() / "assets" / "x.png", "not an image of the scope");
    write_file(data() / "library.sqlite3", "the library");
    write_file(outside_.path() / "secret.png", "outside");
    std::filesystem::create_symlink("/etc/hostname", images() / "hostname-link");
    std::filesystem::create_directory_symlink(outside_.path(), images() / "outside-folder");
    std::filesystem::create_symlink("a/b/c.png", images() / "inside-link.png");
    // Resolution beneath the folder takes no absolute link, even one that ends inside.
    std::filesystem::create_symlink(images() / "a" / "b" / "c.png", images() / "absolute-link.png");
    std::filesystem::create_symlink("../../library.sqlite3", images() / "relative-out.png");
    ::mkfifo((images() / "pipe.png").c_str(), 0600);
  }

  [[nodiscard]] std::filesystem::path data() const { return data_.path(); }
  [[nodiscard]] std::filesystem::path images() const { return data_.path() / "assets" / "images"; }
  // The request for a path below the data directory, as the scheme hands it over.
  [[nodiscard]] std::string request(std::string_view below_data) const { return data().string() + "/" + std::string(below_data); }

  static std::string read_all(const UniqueFd& fd) {
    std::string bytes;
    char buffer[256];
    ssize_t got = 0;
    while ((got = ::read(fd.get(), buffer, sizeof(buffer))) > 0) bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
  }

  TemporaryDirectory data_;
  TemporaryDirectory outside_;
};

TEST_F(FileAssetScope, FilesBelowTheImagesFolderOpen) {
  const struct {
    std::string requested;
    const char* contents;
  } cases[] = {
      {request("assets/images/a/b/c.png"), "nested image"},
      {request("assets/images/top.png"), "top image"},
      {request("assets/images/a%2Fb%2Fc%2epng"), "nested image"},
      {request("assets/images/50%25%20off.png"), "percent image"},
      {request("assets/images/inside-link.png"), "nested image"},
      {request("assets/images/a/./b/c.png"), "nested image"},
  };
  for (const auto& c : cases) {
    auto opened = open_file_asset(data(), c.requested);
    ASSERT_TRUE(opened.has_value()) << c.requested;
    EXPECT_EQ(read_all(*opened), c.contents) << c.requested;
  }
  // A data directory given with a trailing separator means the same folder.
  EXPECT_TRUE(open_file_asset(data().string() + "/", request("assets/images/top.png")).has_value());
}

TEST_F(FileAssetScope, EverythingElseIsRefused) {
  using namespace std::string_literals;
  const std::string refused[] = {
      request("assets/x.png"),
      request("library.sqlite3"),
      request("assets/images/../../library.sqlite3"),
      request("assets/images/%2e%2e/%2e%2e/library.sqlite3"),
      request("assets/images/..%2f..%2flibrary.sqlite3"),
      request("assets/images/%2E%2E%2F%2E%2E%2Flibrary.sqlite3"),
      request("assets/images/a/../../x.png"),
      request("assets/images/hostname-link"),
      request("assets/images/outside-folder/secret.png"),
      request("assets/images/relative-out.png"),
      request("assets/images/absolute-link.png"),
      request("assets/images"),
      request("assets/images/"),
      request("assets/images/a"),
      request("assets/images/a/b/"),
      request("assets/images/pipe.png"),
      request("assets/images/missing.png"),
      request("assets/images/top.png%00.txt"),
      request("assets/images/top.png") + "\0"s,
      request("assets/images/%zz.png"),
      request("assets/images/top.png%2"),
      request("assets/images//etc/hostname"),
      request("assets/images/%2fetc/hostname"),
      request("assets/images/%252e%252e/%252e%252e/library.sqlite3"),
      request("assets/imagesx/top.png"),
      "assets/images/top.png",
      "/etc/hostname",
      "",
  };
  for (const std::string& requested : refused) {
    auto opened = open_file_asset(data(), requested);
    ASSERT_FALSE(opened.has_value()) << requested;
    EXPECT_EQ(opened.error().code, "file_asset_refused") << requested;
  }
}

TEST_F(FileAssetScope, EachEscapeIsDecodedOnceAndAMalformedOneIsRefusedOrKept) {
  const struct {
    std::string_view text;
    std::optional<std::string> refused;  // what an asset path reads as
    std::string kept;                    // what a file URI reads as
  } cases[] = {
      {"a%2fb%2Fc", "a/b/c", "a/b/c"},
      {"%252e", "%2e", "%2e"},
      {"plain", "plain", "plain"},
      {"%", std::nullopt, "%"},
      {"%4", std::nullopt, "%4"},
      {"%g0", std::nullopt, "%g0"},
      {"a%zz%41", std::nullopt, "a%zzA"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percent_decode(c.text, MalformedEscape::refuse), c.refused) << c.text;
    EXPECT_EQ(percent_decode(c.text, MalformedEscape::keep_as_text), c.kept) << c.text;
  }
}

}  // namespace
}  // namespace tamrel
