#include "startup/application_context.h"

#include "startup/content_security_policy.h"
#include "startup/file_asset_scope.h"

#ifndef TAMREL_EMBEDDED_FRONTEND_FOLDER
#error "TAMREL_EMBEDDED_FRONTEND_FOLDER must name the embedded front-end folder"
#endif

namespace tamrel {

ApplicationContext::ApplicationContext(ApplicationConfiguration configuration, PackageInfo package,
                                       BuildKind build_kind, WindowIcon default_icon,
                                       const EmbeddedAssetTable& frontend, AccessTable access_table)
    : configuration_(std::move(configuration)),
      package_(std::move(package)),
      build_kind_(build_kind),
      default_icon_(std::move(default_icon)),
      assets_(frontend),
      access_table_(std::move(access_table)) {}

std::string ApplicationContext::served_policy(std::string_view page) const {
  const std::vector<ContentSecurityHash> hashes = page_hashes(page);
  return served_content_security_policy(configuration_.content_security_policy, hashes);
}

Result<std::shared_ptr<const ApplicationContext>> build_application_context(const ApplicationContextSource& source) {
  auto version = parse_semantic_version(source.version_text);
  if (!version) return std::unexpected(std::move(version.error()));
  auto development_server = parse_url(source.development_server_text);
  if (!development_server) return std::unexpected(std::move(development_server.error()));
  auto default_icon = load_window_icon(WindowIconSize::Default16);
  if (!default_icon) return std::unexpected(std::move(default_icon.error()));

  ApplicationConfiguration configuration;
  configuration.product_name = "tamrel";
  configuration.version = *version;
  configuration.identifier = std::string(application_identifier_for(source.build_kind));
  configuration.windows.push_back(main_window_settings());
  configuration.content_security_policy = std::string(kStoredContentSecurityPolicy);
  configuration.file_asset_pattern = std::string(kFileAssetPattern);
  configuration.frontend_folder = TAMREL_EMBEDDED_FRONTEND_FOLDER;
  configuration.development_server = std::move(*development_server);
  configuration.bundle_icons = {"icons/icon.png", "icons/icon.icns", "icons/icon.ico"};

  PackageInfo package;
  package.name = "tamrel";
  package.version = std::move(*version);
  package.authors = {"kelbrand"};
  package.description = "Local-first flashcards and study tools";
  package.package_name = "tamrel";

  const EmbeddedAssetTable& frontend = source.frontend != nullptr ? *source.frontend : embedded_frontend_table();
  return std::make_shared<const ApplicationContext>(std::move(configuration), std::move(package), source.build_kind,
                                                    std::move(*default_icon), frontend,
                                                    resolve_front_end_access_table());
}

Result<std::shared_ptr<const ApplicationContext>> generate_application_context() {
  return build_application_context(ApplicationContextSource{});
}

}  // namespace tamrel
