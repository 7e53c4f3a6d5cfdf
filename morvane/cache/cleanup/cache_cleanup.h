// Scanning and trimming a cache directory. Entries are the regular files named "*.msgpack" in the
// directory itself and in its namespace subdirectories (one level, names that pass
// validate_cache_namespace); symbolic links, sidecars and the cleanup marker never count.
// Modification times in the future count as now; entries dated before 1970 are listed and sized
// but take no part in the age bounds or in cleanup.
//
// Blocking file work on the calling thread; several cleanups may run at once (a deletion that
// fails because another one won is logged at debug level and skipped).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "morvane/core/error/extraction_error.h"

namespace morvane {

struct CacheEntryInfo {
  std::filesystem::path path;
  std::uint64_t size_bytes = 0;
  std::int64_t modified_secs = 0;  // whole seconds since 1970 (negative before)
};

struct CacheStats {
  std::vector<CacheEntryInfo> entries;  // in listing order, the root's first
  std::uint64_t total_files = 0;
  double total_size_mb = 0.0;
  double oldest_file_age_days = 0.0;
  double newest_file_age_days = 0.0;
};

struct CleanupOutcome {
  std::uint64_t removed_count = 0;
  double freed_mb = 0.0;
};

// A directory whose metadata cannot be read gives empty stats; one that cannot be listed the
// Cache error "Failed to read cache directory: ...".
Result<CacheStats> scan_cache_directory(const std::filesystem::path& directory);

// Cleans up to 0.8 of the size limit when the cache is over its size or age limit. The free-space
// threshold is carried for callers but no free-space figure feeds the decision.
Result<CleanupOutcome> maybe_cleanup_cache(const std::filesystem::path& directory,
                                           double max_age_days, double max_cache_size_mb,
                                           double min_free_space_mb);

// Deletes entries older than `max_age_days`, then, while more than `max_cache_size_mb` remain,
// the oldest ones (stable order) until at most `max_cache_size_mb * target_fraction` remain.
// A deleted entry's sidecar goes with it.
Result<CleanupOutcome> cache_cleanup(const std::filesystem::path& directory, double max_age_days,
                                     double max_cache_size_mb, double target_fraction);

}  // namespace morvane
