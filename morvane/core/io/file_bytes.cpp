#include "morvane/core/io/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/regular_file.h"

namespace morvane {
namespace {

// Growth step for sources whose size is unknown (FIFOs, devices, files reporting 0).
constexpr std::size_t kUnknownSizeChunk = 64 * 1024;

ExtractionError errno_error(int error_number) {
  return ExtractionError::io(IoError::from_errno(error_number));
}

}  // namespace

Result<tamrel::UniqueFd> open_read_only_file(const std::filesystem::path& path) {
  auto opened = tamrel::open_regular_file_for_reading(path);
  if (!opened) return std::unexpected(ExtractionError::io(IoError::from_error_code(opened.error())));
  return std::move(*opened);
}

std::uint64_t max_file_bytes(const ExtractionConfig& config) {
  return config.security_limits.value_or(SecurityLimits{}).max_archive_size;
}

Result<FileBytes> read_at_most(int fd, std::uint64_t expected_size, std::uint64_t max_bytes) {
  const std::uint64_t cap = max_bytes == UINT64_MAX ? max_bytes : max_bytes + 1;
  FileBytes bytes;
  // One byte past a regular file's reported size lets the loop see end of file without a resize.
  bytes.resize(static_cast<std::size_t>(
      std::min<std::uint64_t>(cap, expected_size == 0 ? kUnknownSizeChunk : expected_size + 1)));
  std::size_t filled = 0;
  while (filled < cap) {
    if (filled == bytes.size()) {
      const std::uint64_t grown = std::max<std::uint64_t>(bytes.size() * 2, kUnknownSizeChunk);
      bytes.resize(static_cast<std::size_t>(std::min(cap, grown)));
    }
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(errno_error(errno));
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

Result<FileBytes> load_file_bytes(const std::filesystem::path& path, std::uint64_t max_bytes) {
  auto opened = open_read_only_file(path);
  if (!opened) return std::unexpected(std::move(opened.error()));
  const tamrel::UniqueFd& file = *opened;
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return std::unexpected(errno_error(errno));
  const auto reported = static_cast<std::uint64_t>(status.st_size);
  if (reported > max_bytes) {
    return std::unexpected(
        ExtractionError::security(SecurityViolation::content_too_large(reported, max_bytes)));
  }
  auto bytes = read_at_most(file.get(), reported, max_bytes);
  if (!bytes) return bytes;
  if (bytes->size() > max_bytes) {
    return std::unexpected(
        ExtractionError::security(SecurityViolation::content_too_large(bytes->size(), max_bytes)));
  }
  return bytes;
}

Result<FileBytes> read_file_async(const std::filesystem::path& path, std::uint64_t max_bytes) {
  return load_file_bytes(path, max_bytes);
}

}  // namespace morvane
