// The application context: the single read-only value the desktop shell is started with. It
// holds the configuration (identity, the main window, the content-security policy, the
// file-asset rule, where the front end comes from, the bundle's icon files), the package
// information, the default window icon, the embedded front end with its content-security
// hashes, and the front-end access table.
//
// Everything in it is fixed when the program is built; building it reads nothing from disk or
// from the environment. generate_application_context() builds it once per process (on a thread
// with a large stack, which the caller provides); afterwards any thread may read it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "platform/shell.h"
#include "startup/access_table.h"
#include "startup/build_kind.h"
#include "startup/embedded_assets.h"
#include "startup/semantic_version.h"
#include "startup/url.h"
#include "startup/window_icons.h"
#include "startup/window_settings.h"

namespace tamrel {

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::vector<std::string> authors;
  std::string description;
  std::string package_name;
};

struct ApplicationConfiguration {
  std::string product_name;
  SemanticVersion version;
  std::string identifier;
  std::vector<WindowSettings> windows;
  std::string content_security_policy;
  std::string file_asset_pattern;
  // Where the build took the embedded front end from, relative to the source tree.
  std::string frontend_folder;
  // Recorded only: both build kinds show the embedded front end, and nothing switches the
  // window to a server that any local process could be listening as.
  Url development_server;
  std::vector<std::string> bundle_icons;
};

// The values that are parsed while the context is built, and the tables it is built from.
// generate_application_context() uses the defaults; tests replace them.
struct ApplicationContextSource {
  std::string_view version_text = "0.1.1";
  std::string_view development_server_text = "http://localhost:1420";
  BuildKind build_kind = this_build_kind();
  // Null: the build's embedded front end.
  const EmbeddedAssetTable* frontend = nullptr;
};

class ApplicationContext {
 public:
  ApplicationContext(ApplicationConfiguration configuration, PackageInfo package, BuildKind build_kind,
                     WindowIcon default_icon, const EmbeddedAssetTable& frontend, AccessTable access_table);
  ApplicationContext(const ApplicationContext&) = delete;
  ApplicationContext& operator=(const ApplicationContext&) = delete;

  [[nodiscard]] const ApplicationConfiguration& configuration() const { return configuration_; }
  [[nodiscard]] const PackageInfo& package_info() const { return package_; }
  [[nodiscard]] BuildKind build_kind() const { return build_kind_; }
  [[nodiscard]] const WindowIcon& default_window_icon() const { return default_icon_; }
  [[nodiscard]] const EmbeddedAssets& assets() const { return assets_; }
  [[nodiscard]] const AccessTable& access_table() const { return access_table_; }

  // A file of the embedded front end by its exact key ("/index.html"); none when absent or
  // damaged.
  [[nodiscard]] std::optional<std::string> lookup_asset(std::string_view key) const { return assets_.lookup(key); }
  // The global hashes followed by the page's own.
  [[nodiscard]] std::vector<ContentSecurityHash> page_hashes(std::string_view page) const {
    return assets_.page_hashes(page);
  }
  // The policy the shell sends with an HTML page: the stored policy plus
  // "; script-src " + default-src's sources + the page's script hashes (style hashes, if any,
  // join style-src).
  [[nodiscard]] std::string served_policy(std::string_view page) const;

 private:
  ApplicationConfiguration configuration_;
  PackageInfo package_;
  BuildKind build_kind_;
  WindowIcon default_icon_;
  EmbeddedAssets assets_;
  AccessTable access_table_;
};

Result<std::shared_ptr<const ApplicationContext>> build_application_context(const ApplicationContextSource& source);

// The application's context, from the values fixed in this build.
Result<std::shared_ptr<const ApplicationContext>> generate_application_context();

}  // namespace tamrel
