#include "base/durable_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace tamrel {
namespace {

constexpr int kPublicationAttempts = 128;

// Process-wide, shared by every thread; starts at 0 when the process starts.
std::atomic<std::uint64_t> publication_counter{0};

class DurableFileCategory final : public std::error_category {
 public:
  [[nodiscard]] const char* name() const noexcept override { return "durable_file"; }

  [[nodiscard]] std::string message(int value) const override {
    switch (static_cast<DurableFileError>(value)) {
      case DurableFileError::not_a_durable_directory:
        return "Directory durability requires an existing non-symlink directory.";
      case DurableFileError::parent_not_a_directory:
        return "The persistence parent is not a directory.";
      case DurableFileError::missing_explicit_parent:
        return "The persistence path must have an explicit parent directory.";
      case DurableFileError::destination_not_regular:
        return "A replacement destination must be a regular file or absent.";
      case DurableFileError::publication_name_exhausted:
        return "Could not reserve a private publication file without replacing existing evidence.";
    }
    return "Unknown durable file error.";
  }

  [[nodiscard]] std::error_condition default_error_condition(int value) const noexcept override {
    switch (static_cast<DurableFileError>(value)) {
      case DurableFileError::not_a_durable_directory:
      case DurableFileError::parent_not_a_directory:
        return std::errc::not_a_directory;
      case DurableFileError::missing_explicit_parent:
      case DurableFileError::destination_not_regular:
        return std::errc::invalid_argument;
      case DurableFileError::publication_name_exhausted:
        return std::errc::file_exists;
    }
    return {value, *this};
  }
};

std::unexpected<std::error_code> failure(DurableFileError error) {
  return std::unexpected(make_error_code(error));
}

std::unexpected<std::error_code> system_failure(int error_number) {
  return std::unexpected(std::error_code(error_number, std::system_category()));
}

// lstat: the link itself, never its target. nullopt when the path does not exist.
std::expected<std::optional<struct stat>, std::error_code> link_status(
    const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0) return status;
  if (errno == ENOENT) return std::nullopt;
  return system_failure(errno);
}

bool is_real_directory(const struct stat& status) { return S_ISDIR(status.st_mode); }

// The parent of `path` with trailing separators ignored; empty for a bare relative name.
std::filesystem::path parent_of(const std::filesystem::path& path) {
  std::filesystem::path trimmed = path;
  while (!trimmed.has_filename() && trimmed.has_relative_path()) trimmed = trimmed.parent_path();
  return trimmed.parent_path();
}

DurableResult write_all(int descriptor, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(descriptor, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return system_failure(errno);
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// Creates a fresh sibling that did not exist before; an existing name is never opened.
std::expected<std::pair<int, std::filesystem::path>, std::error_code> reserve_publication_file(
    const std::filesystem::path& parent) {
  const auto process = static_cast<long long>(::getpid());
  for (int attempt = 0; attempt < kPublicationAttempts; ++attempt) {
    const std::uint64_t sequence = publication_counter.fetch_add(1, std::memory_order_relaxed);
    std::filesystem::path candidate =
        parent / fmt::format(".tamrel-write-{}-{}.partial", process, sequence);
    int descriptor = -1;
    do {
      descriptor =
          ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor >= 0) return std::pair{descriptor, std::move(candidate)};
    if (errno != EEXIST) return system_failure(errno);
  }
  return failure(DurableFileError::publication_name_exhausted);
}

DurableResult write_and_flush(int descriptor, std::string_view content) {
  DurableResult written = write_all(descriptor, content);
  if (written && ::fsync(descriptor) != 0) written = system_failure(errno);
  if (::close(descriptor) != 0 && written && errno != EINTR) written = system_failure(errno);
  return written;
}

}  // namespace

const std::error_category& durable_file_category() {
  static const DurableFileCategory category;
  return category;
}

std::error_code make_error_code(DurableFileError error) {
  return {static_cast<int>(error), durable_file_category()};
}

DurableResult sync_directory(const std::filesystem::path& directory) {
  auto status = link_status(directory);
  if (!status) return std::unexpected(status.error());
  if (!*status) return system_failure(ENOENT);
  if (!is_real_directory(**status)) return failure(DurableFileError::not_a_durable_directory);
  int descriptor = -1;
  do {
    descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return system_failure(errno);
  DurableResult flushed;
  if (::fsync(descriptor) != 0) flushed = system_failure(errno);
  (void)::close(descriptor);
  return flushed;
}

DurableResult create_parent_directories_durably(const std::filesystem::path& directory) {
  // Walk towards the root until an existing directory; `missing` ends up innermost first.
  std::vector<std::filesystem::path> missing;
  std::filesystem::path current = directory;
  while (true) {
    auto status = link_status(current);
    if (!status) return std::unexpected(status.error());
    if (*status) {
      if (!is_real_directory(**status)) return failure(DurableFileError::parent_not_a_directory);
      break;
    }
    missing.push_back(current);
    std::filesystem::path parent = parent_of(current);
    if (parent.empty() || parent == current)
      return failure(DurableFileError::missing_explicit_parent);
    current = std::move(parent);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0777) != 0) {
      const int create_error = errno;
      // Another writer may have created it meanwhile; only a real directory is accepted.
      auto status = link_status(*it);
      if (create_error != EEXIST || !status || !*status || !is_real_directory(**status)) {
        return system_failure(create_error);
      }
    }
    if (auto synced = sync_directory(*it); !synced) return synced;
    const std::filesystem::path parent = parent_of(*it);
    if (parent.empty()) return failure(DurableFileError::missing_explicit_parent);
    if (auto synced = sync_directory(parent); !synced) return synced;
  }
  return {};
}

DurableResult replace_file_durably(const std::filesystem::path& destination,
                                   std::string_view content) {
  const std::filesystem::path parent = destination.parent_path();
  if (parent.empty()) return failure(DurableFileError::missing_explicit_parent);
  if (auto created = create_parent_directories_durably(parent); !created) return created;

  auto status = link_status(destination);
  if (!status) return std::unexpected(status.error());
  // Only a regular file may be replaced: a symbolic link, a directory, a FIFO or a device
  // standing at the destination is someone else's object.
  if (*status && !S_ISREG((*status)->st_mode)) {
    return failure(DurableFileError::destination_not_regular);
  }

  auto reserved = reserve_publication_file(parent);
  if (!reserved) return std::unexpected(reserved.error());
  const auto& [descriptor, temporary] = *reserved;
  // From here on a failure leaves the ".partial" file in place as evidence.
  if (auto written = write_and_flush(descriptor, content); !written) return written;
  if (::rename(temporary.c_str(), destination.c_str()) != 0) return system_failure(errno);
  return sync_directory(parent);
}

namespace durable_file_detail {
std::uint64_t peek_publication_counter() {
  return publication_counter.load(std::memory_order_relaxed);
}
}  // namespace durable_file_detail

}  // namespace tamrel
