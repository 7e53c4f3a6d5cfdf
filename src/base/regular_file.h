// Opening a file named by outside input for reading, refusing anything that is not a regular
// file. A FIFO with no writer would block open() for ever, and a FIFO or a device would block or
// never end a read; so the path is opened without waiting (O_NONBLOCK), checked with fstat on the
// opened descriptor (no window between the check and the use), and only then switched back to
// blocking reads.
//
// Pure function over the file system; any thread.
#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

#include "base/unique_fd.h"

namespace tamrel {

// The error of a path that names something other than a regular file (a directory answers
// EISDIR instead).
std::error_code not_a_regular_file_error();

// A read-only, close-on-exec descriptor of the regular file at `path`;
// or the system's error of open/fstat/fcntl, EISDIR for a directory, not_a_regular_file_error()
// for a FIFO, socket or device.
std::expected<UniqueFd, std::error_code> open_regular_file_for_reading(const std::filesystem::path& path);

}  // namespace tamrel
