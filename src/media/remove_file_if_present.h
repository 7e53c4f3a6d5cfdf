// Removing a media file that may already be gone. Any thread.
#pragma once

#include <filesystem>

#include "base/command_error.h"

namespace tamrel {

// Removes the file at `path`; a file that does not exist counts as removed. Any other failure
// answers "file_error" (logged as "file_operation_failed").
Result<void> remove_file_if_present(const std::filesystem::path& path);

}  // namespace tamrel
