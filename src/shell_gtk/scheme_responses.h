// The answers of the three URI schemes the web view loads from, without GTK:
//  - `tamrel://localhost/<path>`: the embedded front end from the application context's asset
//    table ("/" is the page "/index.html"); an HTML page carries the context's served policy as
//    its Content-Security-Policy header; a path that is not in the table answers 404;
//  - `asset://localhost/<percent-encoded absolute path>`: a file below `assets/images` of the
//    application data directory, opened through the file-asset rule (which decodes the path
//    once and refuses "..", links out of the folder and anything but a regular file); a refusal
//    answers 403 and reads nothing;
//  - `tamrel-asset:`: serve_asset_protocol, which answers 404 until the desktop services serve
//    managed images and document assets through it.
// Every answer carries "Cache-Control: no-store". Pure functions apart from the file open; any
// thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "startup/application_context.h"
#include "base/unique_fd.h"

namespace tamrel {

inline constexpr std::string_view kFrontendScheme = "tamrel";
inline constexpr std::string_view kFileAssetScheme = "asset";
inline constexpr std::string_view kAssetProtocolScheme = "tamrel-asset";
// The address every page of the front end starts with; the main frame never leaves it.
inline constexpr std::string_view kFrontendOrigin = "tamrel://localhost";

struct SchemeResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  // The body: these bytes, or, when `file` is open, the file's `file_size` bytes.
  std::string body;
  UniqueFd file;
  std::uint64_t file_size = 0;
};

// The MIME type by the path's extension; "application/octet-stream" for anything unknown.
std::string_view content_type_for(std::string_view path);

SchemeResponse frontend_response(const ApplicationContext& context, std::string_view path);
SchemeResponse file_asset_response(const std::filesystem::path& data_directory, std::string_view url_path);
SchemeResponse serve_asset_protocol(std::string_view uri);
// 404, for an address no scheme serves.
SchemeResponse not_found_response();

// Whether `uri` is a page of the front end (tamrel://localhost/…).
bool is_frontend_address(std::string_view uri);

}  // namespace tamrel
