// Handing links and files to the desktop: a URL goes to the default handler of its scheme
// through GIO (g_app_info_launch_default_for_uri), never through a shell; "reveal" asks the file
// manager over D-Bus (org.freedesktop.FileManager1.ShowItems) to show the item selected, and
// falls back to opening the item's parent folder. Callers check what may be opened first.
// Blocking calls (the D-Bus call waits at most five seconds); any thread but the user-interface
// thread.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/command_error.h"

namespace tamrel {

Result<void> launch_default_for_uri(std::string_view uri);
Result<void> reveal_in_file_manager(const std::filesystem::path& path);

}  // namespace tamrel
