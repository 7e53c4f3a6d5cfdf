#include "shell_gtk/scheme_responses.h"

#include <sys/stat.h>

#include <array>

#include "startup/file_asset_scope.h"

namespace tamrel {
namespace {

constexpr std::string_view kNoStore = "no-store";

SchemeResponse plain_status(int status, std::string_view text) {
  SchemeResponse response;
  response.status = status;
  response.content_type = "text/plain";
  response.body = std::string(text);
  response.headers.emplace_back("Cache-Control", kNoStore);
  return response;
}

std::string_view extension_of(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

}  // namespace

std::string_view content_type_for(std::string_view path) {
  struct Type {
    std::string_view extension;
    std::string_view mime;
  };
  static constexpr std::array kTypes = {
      Type{"html", "text/html"},      Type{"js", "text/javascript"}, Type{"mjs", "text/javascript"},
      Type{"css", "text/css"},        Type{"json", "application/json"}, Type{"svg", "image/svg+xml"},
      Type{"png", "image/png"},       Type{"jpg", "image/jpeg"},      Type{"jpeg", "image/jpeg"},
      Type{"gif", "image/gif"},       Type{"webp", "image/webp"},     Type{"ico", "image/x-icon"},
      Type{"woff", "font/woff"},      Type{"woff2", "font/woff2"},    Type{"ttf", "font/ttf"},
      Type{"mp3", "audio/mpeg"},      Type{"txt", "text/plain"},      Type{"wasm", "application/wasm"},
  };
  const std::string_view extension = extension_of(path);
  for (const Type& type : kTypes) {
    if (type.extension.size() != extension.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < extension.size() && same; ++i) {
      const char c = extension[i];
      same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == type.extension[i];
    }
    if (same) return type.mime;
  }
  return "application/octet-stream";
}

SchemeResponse frontend_response(const ApplicationContext& context, std::string_view path) {
  const std::string key = path.empty() || path == "/" ? std::string("/index.html") : std::string(path);
  std::optional<std::string> bytes = context.lookup_asset(key);
  if (!bytes) return not_found_response();
  SchemeResponse response;
  response.content_type = std::string(content_type_for(key));
  response.body = std::move(*bytes);
  response.headers.emplace_back("Cache-Control", kNoStore);
  if (response.content_type == "text/html") {
    response.headers.emplace_back("Content-Security-Policy", context.served_policy(key));
  }
  return response;
}

SchemeResponse file_asset_response(const std::filesystem::path& data_directory, std::string_view url_path) {
  // The address is asset://localhost/ followed by the percent-encoded absolute path.
  if (!url_path.empty() && url_path.front() == '/') url_path.remove_prefix(1);
  auto file = open_file_asset(data_directory, url_path);
  if (!file) return plain_status(403, "Forbidden");
  struct stat status {};
  if (::fstat(file->get(), &status) != 0) return plain_status(403, "Forbidden");
  SchemeResponse response;
  response.content_type = std::string(content_type_for(url_path));
  response.headers.emplace_back("Cache-Control", kNoStore);
  response.file_size = static_cast<std::uint64_t>(status.st_size);
  response.file = std::move(*file);
  return response;
}

SchemeResponse not_found_response() { return plain_status(404, "Not found"); }

SchemeResponse serve_asset_protocol(std::string_view) { return not_found_response(); }

bool is_frontend_address(std::string_view uri) {
  if (uri.size() < kFrontendOrigin.size() || uri.substr(0, kFrontendOrigin.size()) != kFrontendOrigin) return false;
  return uri.size() == kFrontendOrigin.size() || uri[kFrontendOrigin.size()] == '/';
}

}  // namespace tamrel
