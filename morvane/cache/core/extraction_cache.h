// The on-disk extraction cache: opaque byte strings stored under a key, each with a 24-byte
// sidecar (source size, source modification second, time-to-live; little-endian u64s) that lets a
// lookup notice a changed source file or an expired entry. Entries live in the cache directory,
// or in a namespace subdirectory of it, as "<build identity>-<key>.msgpack" and ".meta".
//
// Directories are created 0700 and files 0600. Entries, sidecars and the cleanup marker are
// written to a temporary file in the target directory, flushed and renamed over the target, so a
// reader sees the old or the new file, never a partial one. Entries are opened without following
// symbolic links: a link at an entry path is a miss, and a write replaces the link itself.
//
// The cache is best effort: its failures are logged (targets morvane::cache::core and
// morvane::cache::cleanup) and reported as values, never thrown. An ExtractionCache is immutable;
// any number of threads may look up and write at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/core/error/extraction_error.h"

namespace morvane {

struct CacheSidecar {
  std::uint64_t source_size = 0;
  std::uint64_t source_mtime_secs = 0;
  std::uint64_t ttl_secs = 0;
};

class ExtractionCache {
 public:
  // The directory is `directory` (or cache_root_dir) joined with `subdirectory`, created with its
  // missing parents. Failure: Cache error "Failed to create cache directory: ...".
  static Result<ExtractionCache> create(std::string_view subdirectory,
                                        std::optional<std::filesystem::path> directory,
                                        double max_age_days, double max_cache_size_mb,
                                        double min_free_space_mb);

  [[nodiscard]] const std::filesystem::path& directory() const { return directory_; }
  [[nodiscard]] double max_age_days() const { return max_age_days_; }
  [[nodiscard]] double max_cache_size_mb() const { return max_cache_size_mb_; }
  [[nodiscard]] double min_free_space_mb() const { return min_free_space_mb_; }

  // "<build identity>-<key>".
  [[nodiscard]] static std::string stem(std::string_view key);

  // A hit's bytes, or nothing (a miss). The only error is a rejected namespace.
  [[nodiscard]] Result<std::optional<std::vector<std::uint8_t>>> lookup(
      std::string_view key, const std::optional<std::string>& source_path,
      const std::optional<std::string>& cache_namespace,
      std::optional<std::uint64_t> ttl_secs) const;

  // Stores `bytes` and its sidecar, then runs the cleanup decision at most every 300 seconds.
  // Errors: a rejected namespace; the target directory or entry that could not be written.
  [[nodiscard]] Result<void> write(std::string_view key, std::vector<std::uint8_t> bytes,
                                   const std::optional<std::string>& source_path,
                                   const std::optional<std::string>& cache_namespace,
                                   std::optional<std::uint64_t> ttl_secs) const;

 private:
  ExtractionCache(std::filesystem::path directory, double max_age_days, double max_cache_size_mb,
                  double min_free_space_mb)
      : directory_(std::move(directory)),
        max_age_days_(max_age_days),
        max_cache_size_mb_(max_cache_size_mb),
        min_free_space_mb_(min_free_space_mb) {}

  std::filesystem::path directory_;
  double max_age_days_;
  double max_cache_size_mb_;
  double min_free_space_mb_;
};

// The process-wide cache ("extraction", 30 days, 2000 MiB, 500 MiB), created on the first call
// under a one-time guard; nullptr for the rest of the process when it could not be created.
const ExtractionCache* process_extraction_cache();

// The sidecar's 24 bytes.
std::vector<std::uint8_t> encode_cache_sidecar(const CacheSidecar& sidecar);

// Writes `bytes` to `path` through a 0600 temporary file in the same directory, renamed over the
// target and flushed with the directory. An existing symbolic link at `path` is replaced.
Result<void> write_file_atomically(const std::filesystem::path& path,
                                   std::span<const std::uint8_t> bytes);

// Creates `directory` and its missing parents with mode 0700.
Result<void> create_private_directories(const std::filesystem::path& directory);

}  // namespace morvane
