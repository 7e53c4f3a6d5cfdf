#include "morvane/cache/core/extraction_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include "base/utf8.h"
#include "morvane/cache/cleanup/cache_cleanup.h"
#include "morvane/cache/utilities/cache_utilities.h"
#include "morvane/core/log/log.h"

namespace morvane {
namespace {

constexpr std::string_view kLogTarget = "morvane::cache::core";
constexpr std::int64_t kCleanupThrottleSecs = 300;

std::string errno_text(int error) { return std::strerror(error); }

std::chrono::system_clock::time_point mtime_of(const struct stat& st) {
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
}

std::int64_t now_secs() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::uint64_t read_le64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Reads a whole file without following a symbolic link at its path.
std::optional<std::vector<std::uint8_t>> read_no_follow(const std::filesystem::path& path,
                                                        int& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      ::close(fd);
      return std::nullopt;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return bytes;
}

void emit_lookup(std::string_view stem, bool hit) {
  log::emit(log::Level::Debug, kLogTarget, "Cache lookup",
            {log::field("morvane.operation", std::string_view("cache_lookup")),
             log::field("morvane.cache.key", stem), log::field("morvane.cache.hit", hit)});
}

Result<void> check_namespace(const std::optional<std::string>& cache_namespace,
                             std::string_view operation) {
  if (!cache_namespace) return {};
  auto valid = validate_cache_namespace(*cache_namespace);
  if (!valid) {
    const std::string text = valid.error().to_string();
    log::emit(log::Level::Warn, kLogTarget, "Rejected cache namespace",
              {log::field("morvane.operation", operation), log::field("error", text)});
  }
  return valid;
}

CacheSidecar sidecar_for(const std::optional<std::string>& source_path,
                         std::optional<std::uint64_t> ttl_secs) {
  CacheSidecar sidecar;
  sidecar.ttl_secs = ttl_secs.value_or(0);
  struct stat st {};
  if (source_path && ::stat(source_path->c_str(), &st) == 0) {
    sidecar.source_size = static_cast<std::uint64_t>(st.st_size);
    sidecar.source_mtime_secs = st.st_mtim.tv_sec < 0 ? 0 : static_cast<std::uint64_t>(st.st_mtim.tv_sec);
  }
  return sidecar;
}

}  // namespace

std::vector<std::uint8_t> encode_cache_sidecar(const CacheSidecar& sidecar) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(24);
  for (std::uint64_t value : {sidecar.source_size, sidecar.source_mtime_secs, sidecar.ttl_secs}) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  return bytes;
}

Result<void> create_private_directories(const std::filesystem::path& directory) {
  std::filesystem::path current;
  for (const auto& part : directory) {
    current /= part;
    if (part == current.root_path() || part.empty()) continue;
    if (::mkdir(current.c_str(), 0700) == 0) continue;
    const int error = errno;
    struct stat st {};
    if (error == EEXIST && ::stat(current.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    return std::unexpected(ExtractionError::cache(errno_text(error == EEXIST ? ENOTDIR : error)));
  }
  return {};
}

Result<void> write_file_atomically(const std::filesystem::path& path,
                                   std::span<const std::uint8_t> bytes) {
  const std::filesystem::path directory = path.parent_path();
  std::string temp = (directory / ".tmp-XXXXXX").string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) return std::unexpected(ExtractionError::cache(errno_text(errno)));
  auto fail = [&](int error) -> Result<void> {
    ::close(fd);
    ::unlink(temp.c_str());
    return std::unexpected(ExtractionError::cache(errno_text(error)));
  };
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return std::unexpected(ExtractionError::cache(errno_text(error)));
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return std::unexpected(ExtractionError::cache(errno_text(error)));
  }
  const int dir_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return {};
}

Result<ExtractionCache> ExtractionCache::create(std::string_view subdirectory,
                                                std::optional<std::filesystem::path> directory,
                                                double max_age_days, double max_cache_size_mb,
                                                double min_free_space_mb) {
  std::filesystem::path dir = directory ? *directory / std::string(subdirectory)
                                        : cache_root_dir(subdirectory);
  if (auto made = create_private_directories(dir); !made) {
    return std::unexpected(
        ExtractionError::cache("Failed to create cache directory: " + made.error().message()));
  }
  return ExtractionCache(std::move(dir), max_age_days, max_cache_size_mb, min_free_space_mb);
}

std::string ExtractionCache::stem(std::string_view key) {
  std::string stem = cache_build_identity();
  stem += '-';
  stem += key;
  return stem;
}

Result<std::optional<std::vector<std::uint8_t>>> ExtractionCache::lookup(
    std::string_view key, const std::optional<std::string>& source_path,
    const std::optional<std::string>& cache_namespace, std::optional<std::uint64_t> ttl_secs) const {
  if (auto valid = check_namespace(cache_namespace, "cache_lookup"); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  const std::string entry_stem = stem(key);
  const std::filesystem::path dir = cache_namespace ? directory_ / *cache_namespace : directory_;
  const std::filesystem::path entry = dir / (entry_stem + ".msgpack");
  const std::filesystem::path sidecar_path = dir / (entry_stem + ".meta");
  auto miss = [&]() -> Result<std::optional<std::vector<std::uint8_t>>> {
    emit_lookup(entry_stem, false);
    return std::optional<std::vector<std::uint8_t>>();
  };

  struct stat st {};
  if (::lstat(entry.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return miss();

  int error = 0;
  const auto sidecar = read_no_follow(sidecar_path, error);
  // Age: a time in the future counts as now (age 0).
  const auto age = std::chrono::duration<double>(std::chrono::system_clock::now() - mtime_of(st));
  double ttl = max_age_days_ * 86'400.0;
  if (ttl_secs) {
    ttl = static_cast<double>(*ttl_secs);
  } else if (sidecar && sidecar->size() >= 24 && read_le64(sidecar->data() + 16) != 0) {
    ttl = static_cast<double>(read_le64(sidecar->data() + 16));
  }
  if (std::max(0.0, age.count()) > ttl) return miss();

  if (source_path) {
    const bool sidecar_missing = !sidecar && error == ENOENT;
    if (!sidecar_missing) {
      if (!sidecar || sidecar->size() < 16) return miss();
      struct stat source {};
      if (::stat(source_path->c_str(), &source) != 0 || source.st_mtim.tv_sec < 0) return miss();
      if (static_cast<std::uint64_t>(source.st_size) != read_le64(sidecar->data()) ||
          static_cast<std::uint64_t>(source.st_mtim.tv_sec) != read_le64(sidecar->data() + 8)) {
        return miss();
      }
    }
  }

  int read_error = 0;
  auto bytes = read_no_follow(entry, read_error);
  if (!bytes) {
    const std::string text = "Cache error: " + errno_text(read_error);
    log::emit(log::Level::Warn, kLogTarget,
              "Failed to read a cache entry that passed validation; discarding it and treating "
              "the lookup as a miss",
              {log::field("morvane.operation", std::string_view("cache_lookup")),
               log::field("morvane.cache.key", entry_stem), log::field("error", text)});
    if (::unlink(entry.c_str()) != 0 && errno != ENOENT) {
      log::emit(log::Level::Debug, kLogTarget,
                "Failed to remove corrupted cache file: " + errno_text(errno));
    }
    if (::unlink(sidecar_path.c_str()) != 0 && errno != ENOENT) {
      log::emit(log::Level::Debug, kLogTarget,
                "Failed to remove corrupted metadata file: " + errno_text(errno));
    }
    return miss();
  }
  emit_lookup(entry_stem, true);
  return std::optional<std::vector<std::uint8_t>>(std::move(*bytes));
}

Result<void> ExtractionCache::write(std::string_view key, std::vector<std::uint8_t> bytes,
                                    const std::optional<std::string>& source_path,
                                    const std::optional<std::string>& cache_namespace,
                                    std::optional<std::uint64_t> ttl_secs) const {
  if (auto valid = check_namespace(cache_namespace, "cache_write"); !valid) return valid;
  const std::string entry_stem = stem(key);
  const std::filesystem::path dir = cache_namespace ? directory_ / *cache_namespace : directory_;
  auto warn = [&](std::string_view message, const std::string& error) {
    log::emit(log::Level::Warn, kLogTarget, message,
              {log::field("morvane.operation", std::string_view("cache_write")),
               log::field("morvane.cache.key", entry_stem), log::field("error", error)});
  };

  if (auto made = create_private_directories(dir); !made) {
    const auto error = ExtractionError::cache("Failed to create cache namespace dir: " +
                                              made.error().message());
    warn("Failed to create the cache namespace directory; the result will not be cached",
         error.to_string());
    return std::unexpected(error);
  }
  if (auto written = write_file_atomically(dir / (entry_stem + ".msgpack"), bytes); !written) {
    const auto error =
        ExtractionError::cache("Failed to write cache file: " + written.error().message());
    warn("Failed to write the cache entry; the result will not be cached", error.to_string());
    return std::unexpected(error);
  }
  const auto sidecar = encode_cache_sidecar(sidecar_for(source_path, ttl_secs));
  if (auto written = write_file_atomically(dir / (entry_stem + ".meta"), sidecar); !written) {
    warn("Failed to write cache metadata sidecar; source-file and TTL invalidation are disabled "
         "for this entry",
         written.error().to_string());
  }
  log::emit(log::Level::Debug, kLogTarget, "Cache write",
            {log::field("morvane.operation", std::string_view("cache_write")),
             log::field("morvane.cache.key", entry_stem),
             log::field("size_bytes", static_cast<std::uint64_t>(bytes.size()))});

  // Cleanup throttle: the marker's time says when the last attempt ran.
  const std::filesystem::path marker = directory_ / ".last_cleanup";
  struct stat st {};
  if (::lstat(marker.c_str(), &st) == 0) {
    const std::int64_t since = now_secs() - static_cast<std::int64_t>(st.st_mtim.tv_sec);
    if (since <= kCleanupThrottleSecs) return {};  // recent, or dated in the future
  }
  if (tamrel::utf8::is_valid(directory_.native())) {
    auto cleaned =
        maybe_cleanup_cache(directory_, max_age_days_, max_cache_size_mb_, min_free_space_mb_);
    if (!cleaned) {
      const std::string text = cleaned.error().to_string();
      log::emit(log::Level::Warn, kLogTarget,
                "Cache cleanup failed; the cache may exceed its configured size and age limits",
                {log::field("morvane.operation", std::string_view("cache_write")),
                 log::field("error", text)});
    }
  }
  if (auto touched = write_file_atomically(marker, {}); !touched) {
    log::emit(log::Level::Debug, kLogTarget,
              "Failed to touch the cache cleanup marker: " + touched.error().message());
  }
  return {};
}

const ExtractionCache* process_extraction_cache() {
  static const std::optional<ExtractionCache> cache = []() -> std::optional<ExtractionCache> {
    auto created = ExtractionCache::create("extraction", std::nullopt, 30.0, 2000.0, 500.0);
    if (!created) return std::nullopt;  // dropped: the process runs uncached
    return std::move(*created);
  }();
  return cache ? &*cache : nullptr;
}

}  // namespace morvane
