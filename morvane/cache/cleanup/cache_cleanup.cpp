#include "morvane/cache/cleanup/cache_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "morvane/cache/utilities/cache_utilities.h"
#include "morvane/core/log/log.h"

namespace morvane {
namespace {

constexpr std::string_view kLogTarget = "morvane::cache::cleanup";
constexpr double kBytesPerMb = 1'048'576.0;

std::int64_t now_secs() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

bool has_msgpack_extension(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot != std::string_view::npos && name.substr(dot + 1) == "msgpack";
}

// Lists one directory's entries into `stats`; namespace subdirectories go to `subdirectories`.
Result<void> list_directory(const std::filesystem::path& directory, std::int64_t now,
                            CacheStats& stats, bool& have_age,
                            std::vector<std::filesystem::path>* subdirectories) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.c_str()));
  if (!dir) {
    return std::unexpected(ExtractionError::cache("Failed to read cache directory: " +
                                                  std::string(std::strerror(errno))));
  }
  const int dir_fd = ::dirfd(dir.get());
  while (const dirent* item = ::readdir(dir.get())) {
    const std::string_view name = item->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(dir_fd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      const std::string message = "Error reading cache entry: " + std::string(std::strerror(errno));
      log::emit(log::Level::Debug, kLogTarget, message);
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      if (subdirectories && validate_cache_namespace(name)) {
        subdirectories->push_back(directory / std::string(name));
      }
      continue;
    }
    if (!S_ISREG(st.st_mode) || !has_msgpack_extension(name)) continue;
    CacheEntryInfo entry{directory / std::string(name), static_cast<std::uint64_t>(st.st_size),
                         static_cast<std::int64_t>(st.st_mtim.tv_sec)};
    if (entry.modified_secs >= 0) {
      const double age_days =
          static_cast<double>(std::max<std::int64_t>(0, now - entry.modified_secs)) / 86'400.0;
      if (!have_age) {
        stats.oldest_file_age_days = stats.newest_file_age_days = age_days;
        have_age = true;
      } else {
        stats.oldest_file_age_days = std::max(stats.oldest_file_age_days, age_days);
        stats.newest_file_age_days = std::min(stats.newest_file_age_days, age_days);
      }
    }
    stats.total_size_mb += static_cast<double>(entry.size_bytes) / kBytesPerMb;
    stats.entries.push_back(std::move(entry));
  }
  return {};
}

// Deletes an entry and its sidecar; false (with the debug event) when the entry stays.
bool remove_entry(const CacheEntryInfo& entry) {
  if (::unlink(entry.path.c_str()) != 0) {
    const std::string message =
        "Failed to remove " + entry.path.string() + ": " + std::string(std::strerror(errno));
    log::emit(log::Level::Debug, kLogTarget, message);
    return false;
  }
  std::filesystem::path sidecar = entry.path;
  sidecar.replace_extension(".meta");
  ::unlink(sidecar.c_str());
  return true;
}

}  // namespace

Result<CacheStats> scan_cache_directory(const std::filesystem::path& directory) {
  CacheStats stats;
  struct stat st {};
  if (::stat(directory.c_str(), &st) != 0) return stats;
  const std::int64_t now = now_secs();
  bool have_age = false;
  std::vector<std::filesystem::path> namespaces;
  if (auto listed = list_directory(directory, now, stats, have_age, &namespaces); !listed) {
    return std::unexpected(std::move(listed.error()));
  }
  for (const auto& sub : namespaces) {
    // A namespace removed while scanning is simply skipped.
    (void)list_directory(sub, now, stats, have_age, nullptr);
  }
  stats.total_files = stats.entries.size();
  return stats;
}

Result<CleanupOutcome> maybe_cleanup_cache(const std::filesystem::path& directory,
                                           double max_age_days, double max_cache_size_mb,
                                           double /*min_free_space_mb*/) {
  auto stats = scan_cache_directory(directory);
  if (!stats) return std::unexpected(std::move(stats.error()));
  if (stats->total_size_mb > max_cache_size_mb || stats->oldest_file_age_days > max_age_days) {
    return cache_cleanup(directory, max_age_days, max_cache_size_mb, 0.8);
  }
  return CleanupOutcome{};
}

Result<CleanupOutcome> cache_cleanup(const std::filesystem::path& directory, double max_age_days,
                                     double max_cache_size_mb, double target_fraction) {
  auto stats = scan_cache_directory(directory);
  if (!stats) return std::unexpected(std::move(stats.error()));
  CleanupOutcome outcome;
  if (stats->entries.empty()) return outcome;
  const std::int64_t now = now_secs();
  const double max_age_secs = max_age_days * 24.0 * 3600.0;

  std::vector<CacheEntryInfo> kept;
  std::uint64_t remaining_bytes = 0;
  for (auto& entry : stats->entries) {
    if (entry.modified_secs < 0) continue;  // before 1970: neither deleted nor counted
    const auto age = static_cast<double>(std::max<std::int64_t>(0, now - entry.modified_secs));
    if (age > max_age_secs) {
      if (remove_entry(entry)) {
        ++outcome.removed_count;
        outcome.freed_mb += static_cast<double>(entry.size_bytes) / kBytesPerMb;
      }
      continue;
    }
    remaining_bytes += entry.size_bytes;
    kept.push_back(std::move(entry));
  }

  double remaining_mb = static_cast<double>(remaining_bytes) / kBytesPerMb;
  if (remaining_mb > max_cache_size_mb) {
    // Future times count as now, so they sort with the newest entries.
    auto effective_time = [now](const CacheEntryInfo& e) { return std::min(e.modified_secs, now); };
    std::stable_sort(kept.begin(), kept.end(), [&](const auto& a, const auto& b) {
      return effective_time(a) < effective_time(b);
    });
    const double target = max_cache_size_mb * target_fraction;
    for (const auto& entry : kept) {
      if (remaining_mb <= target) break;
      if (remove_entry(entry)) {
        const double mb = static_cast<double>(entry.size_bytes) / kBytesPerMb;
        ++outcome.removed_count;
        remaining_mb -= mb;
        outcome.freed_mb += mb;
      }
    }
  }
  return outcome;
}

}  // namespace morvane
