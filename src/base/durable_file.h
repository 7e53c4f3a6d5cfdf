// Durable file operations for files the application publishes outside SQLite (rendered page
// images, the device restoration checkpoint, imported deck assets, exported packages): after a
// power loss such a file holds its old or its new content, never a mix, and the directories
// holding it remember their new entries. Links are never followed.
//
// Failures are std::error_code values: system errors as errno in the system category, and the
// operations' own five errors in `durable_file_category()`, whose messages are fixed sentences
// and whose conditions compare equal to std::errc::not_a_directory, invalid_argument and
// file_exists. Any thread may call these at any time; they share only an atomic counter.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace tamrel {

// The operations' own errors. Messages, in order: "Directory durability requires an existing
// non-symlink directory.", "The persistence parent is not a directory.", "The persistence path
// must have an explicit parent directory.", "A replacement destination must be a regular file or
// absent.", "Could not reserve a private publication file without replacing existing evidence."
enum class DurableFileError {
  not_a_durable_directory = 1,  // std::errc::not_a_directory
  parent_not_a_directory,       // std::errc::not_a_directory
  missing_explicit_parent,      // std::errc::invalid_argument
  destination_not_regular,      // std::errc::invalid_argument
  publication_name_exhausted,   // std::errc::file_exists
};

const std::error_category& durable_file_category();
std::error_code make_error_code(DurableFileError error);

using DurableResult = std::expected<void, std::error_code>;

// Makes the entries of `directory` (names created, renamed or removed in it) durable. The path
// must be an existing directory that is not a symbolic link.
DurableResult sync_directory(const std::filesystem::path& directory);

// Ensures `directory` exists, creating every missing ancestor from the outermost in; each new
// directory is synced together with its parent. A directory created meanwhile by another writer
// is accepted. Nothing is synced when nothing was missing.
DurableResult create_parent_directories_durably(const std::filesystem::path& directory);

// Replaces `destination` with exactly `content`: a private sibling
// ".tamrel-write-{pid}-{counter}.partial" (created exclusively, mode 0600) is written, flushed
// and renamed over the destination, then the parent directory is flushed. Readers see the old
// file or the new one. Existing files other than the destination are never opened, truncated or
// removed. When the write, the rename or the final flush fails, the ".partial" file stays where
// it is and the destination is unchanged unless the rename happened.
DurableResult replace_file_durably(const std::filesystem::path& destination,
                                   std::string_view content);

namespace durable_file_detail {
// The counter value the next temporary name will use (tests predict names with it).
std::uint64_t peek_publication_counter();
}  // namespace durable_file_detail

}  // namespace tamrel

template <>
struct std::is_error_code_enum<tamrel::DurableFileError> : std::true_type {};
