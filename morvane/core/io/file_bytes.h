// Whole-file reads for extractors: load_file_bytes (the default file operation of every
// extractor) and read_file_async (the structured-data and HTML extractors' own file operations)
// read a file into an owned buffer, bounded by a byte limit so that neither a huge file, a file
// that grows while it is read, a FIFO nor a device can make the read unbounded. Files are read,
// never memory-mapped: a mapped file truncated by another program would end the process with
// SIGBUS.
//
// Pure functions over the file system; any thread, any number at once. Reads block the caller.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/unique_fd.h"
#include "morvane/core/config/extraction_config.h"
#include "morvane/core/error/extraction_error.h"

namespace morvane {

using FileBytes = std::vector<std::uint8_t>;

// Opens a regular file read-only and close-on-exec; the descriptor is closed when its owner goes.
// Opening never waits: a FIFO, socket or device (or a directory) is refused at once with the
// library's Io error, so detection and extraction cannot block on one.
Result<tamrel::UniqueFd> open_read_only_file(const std::filesystem::path& path);

// The largest file an extraction reads whole: the effective `security_limits.max_archive_size`.
std::uint64_t max_file_bytes(const ExtractionConfig& config);

// The whole file. A file larger than `max_bytes` is refused with Security / ContentTooLarge
// (its size, `max_bytes`): at once when its reported size says so, else once `max_bytes` + 1
// bytes were read. File-system failures (missing file, a directory, a FIFO or device, no
// permission) are Io errors carrying the system's text.
Result<FileBytes> load_file_bytes(const std::filesystem::path& path, std::uint64_t max_bytes);

// The same read, for the extractors whose own file operation reads through it.
Result<FileBytes> read_file_async(const std::filesystem::path& path, std::uint64_t max_bytes);

// Reads from `fd` until end of file or until `max_bytes` + 1 bytes were read, whichever comes
// first (a result longer than `max_bytes` tells the caller that the file is too large).
// `expected_size` sizes the first allocation. Interrupted reads are retried.
Result<FileBytes> read_at_most(int fd, std::uint64_t expected_size, std::uint64_t max_bytes);

}  // namespace morvane
