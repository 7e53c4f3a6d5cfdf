#include "platform/application_data_directory.h"

#include <cstdlib>
#include <string>

namespace tamrel {
namespace {

CommandError data_directory_unavailable(std::string message) {
  return CommandError("app_data_dir_unavailable", std::move(message));
}

// An identifier becomes one path component, so it may not be empty, name "." or "..", or hold
// a separator or a NUL byte.
bool is_single_component(std::string_view identifier) {
  if (identifier.empty() || identifier == "." || identifier == "..") return false;
  return identifier.find('/') == std::string_view::npos && identifier.find('\0') == std::string_view::npos;
}

bool is_absolute_path_text(std::optional<std::string_view> text) {
  return text && !text->empty() && text->front() == '/' && text->find('\0') == std::string_view::npos;
}

std::optional<std::string_view> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

}  // namespace

Result<std::filesystem::path> application_data_directory_from(std::string_view identifier,
                                                              std::optional<std::string_view> xdg_data_home,
                                                              std::optional<std::string_view> home) {
  if (!is_single_component(identifier)) {
    return std::unexpected(data_directory_unavailable(
        "The application identifier cannot name a data folder, so the application data folder could not be found."));
  }
  // A relative XDG_DATA_HOME is invalid by the base-directory rules and is ignored.
  if (is_absolute_path_text(xdg_data_home)) {
    return std::filesystem::path(std::string(*xdg_data_home)) / std::string(identifier);
  }
  if (is_absolute_path_text(home)) {
    return std::filesystem::path(std::string(*home)) / ".local" / "share" / std::string(identifier);
  }
  return std::unexpected(data_directory_unavailable(
      "Neither XDG_DATA_HOME nor HOME names an absolute folder, so the application data folder could not be found."));
}

Result<std::filesystem::path> application_data_directory(std::string_view identifier) {
  return application_data_directory_from(identifier, environment_value("XDG_DATA_HOME"),
                                         environment_value("HOME"));
}

}  // namespace tamrel
