// Building blocks of the extraction cache: content hashing of input files, the build identity
// that prefixes every entry name, where the cache lives, and the namespace check.
// Pure or read-only functions; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "morvane/core/error/extraction_error.h"

namespace morvane {

// What identifies one version of a file: device, inode, size and modification time in
// nanoseconds. Two equal identities read the same bytes unless the file was rewritten within one
// clock tick without changing its size.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file `path` names now (symbolic links followed), or nothing.
std::optional<FileIdentity> file_identity(const std::filesystem::path& path);

struct HashedFile {
  std::string hash;       // 32 lowercase hexadecimal digits
  FileIdentity identity;  // of the descriptor that was read, taken before reading
};

// BLAKE3 over the file's bytes read in pieces of 64 KiB; the first 16 bytes of the digest.
// Errors (Cache kind): "Failed to open file for hashing: " / "Failed to read file for hashing: "
// followed by the system's error text.
Result<HashedFile> hash_file_with_identity(const std::filesystem::path& path);
Result<std::string> hash_file_contents(const std::filesystem::path& path);

// The 40-hexadecimal-digit revision of the library's sources (the git commit it was built from;
// 40 zeros outside a git checkout).
std::string_view library_source_revision();

// Eight lowercase hexadecimal digits naming this build of the library: BLAKE3 over the version,
// the cache format constant and the source revision. Computed once per process.
const std::string& cache_build_identity();

// The cache directory for `subdirectory`: MORVANE_CACHE_DIR (when set, non-empty and valid
// UTF-8), else $XDG_CACHE_HOME/morvane (when absolute), else $HOME/.cache/morvane, else the
// password database's home + /.cache/morvane, else <working directory>/.morvane; each joined
// with `subdirectory`. Never fails and creates nothing.
std::filesystem::path cache_root_dir(std::string_view subdirectory);

// Namespaces name one subdirectory level: 1 to 128 bytes of ASCII letters, digits, '-', '_' and
// '.', not starting with '.'. Failures are Validation errors with the exact reason.
Result<void> validate_cache_namespace(std::string_view name);

}  // namespace morvane
