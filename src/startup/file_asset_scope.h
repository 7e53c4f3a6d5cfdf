// The file-asset scheme's one access rule: the page may read any regular file at any depth
// below the `assets/images` folder of the application data directory, and nothing else.
//
// The requested path (the URL's path, an absolute file path) is percent-decoded once and must
// lie below that folder; the rest of it is then opened beneath a descriptor of the folder so
// that no "..", symbolic link or magic link can lead out of it, even while the folder changes.
// The answer is the open descriptor, so that nothing can be swapped between the check and the
// read. Any thread may call it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "base/unique_fd.h"

namespace tamrel {

// The rule as the configuration states it; "$APPDATA" stands for the data directory.
inline constexpr std::string_view kFileAssetPattern = "$APPDATA/assets/images/**/*";

Result<UniqueFd> open_file_asset(const std::filesystem::path& data_directory, std::string_view requested_path);

}  // namespace tamrel
