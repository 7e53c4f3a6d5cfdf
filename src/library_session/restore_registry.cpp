#include "library_session/restore_registry.h"

namespace tamrel {

RestoreRegistry restore_registry_defaults() {
  return RestoreRegistry{
      .apply_pending_restore = [](const AppPaths&) -> std::expected<std::optional<RestoreActivation>, std::string> {
        return std::nullopt;
      },
      .mark_restore_committed = [](const RestoreActivation&) -> std::expected<void, std::string> { return {}; },
      .read_restore_receipt = [](const std::filesystem::path&) -> Result<std::optional<LiveRestoreResult>> {
        return std::nullopt;
      },
  };
}

RestoreRegistry& restore_registry() {
  static RestoreRegistry registry = restore_registry_defaults();
  return registry;
}

}  // namespace tamrel
