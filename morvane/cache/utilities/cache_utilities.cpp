#include "morvane/cache/utilities/cache_utilities.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "base/hash.h"
#include "base/utf8.h"
#include "morvane/generated/source_revision.h"

namespace morvane {
namespace {

constexpr std::size_t kHashReadSize = 0x10000;
constexpr std::string_view kLibraryVersion = "1.1.0";
constexpr std::uint32_t kCacheFormat = 6;

std::string hex_prefix(const std::array<std::uint8_t, 32>& digest, std::size_t bytes) {
  return tamrel::to_hex(std::span<const std::uint8_t>(digest.data(), bytes));
}

FileIdentity identity_of(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      static_cast<std::uint64_t>(st.st_size),
                      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 +
                          st.st_mtim.tv_nsec};
}

// Quoted the way the namespace message shows a refused byte: the character of that code point,
// with the usual escapes for quotes, backslashes and control characters.
std::string quoted_byte(unsigned char byte) {
  switch (byte) {
    case '\t': return "'\\t'";
    case '\r': return "'\\r'";
    case '\n': return "'\\n'";
    case '\0': return "'\\0'";
    case '\'': return "'\\''";
    case '\\': return "'\\\\'";
    default: break;
  }
  if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) return fmt::format("'\\u{{{:x}}}'", byte);
  std::string text = "'";
  tamrel::utf8::append_scalar(text, byte);
  text += '\'';
  return text;
}

std::optional<std::string> env_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace

std::optional<FileIdentity> file_identity(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return identity_of(st);
}

Result<HashedFile> hash_file_with_identity(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return std::unexpected(
        ExtractionError::cache("Failed to open file for hashing: " + std::string(std::strerror(errno))));
  }
  HashedFile result;
  struct stat st {};
  if (::fstat(fd, &st) == 0) result.identity = identity_of(st);
  tamrel::Blake3 hasher;
  std::vector<std::uint8_t> buffer(kHashReadSize);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return std::unexpected(ExtractionError::cache("Failed to read file for hashing: " +
                                                    std::string(std::strerror(error))));
    }
    hasher.update(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
  }
  ::close(fd);
  result.hash = hex_prefix(hasher.finish(), 16);
  return result;
}

Result<std::string> hash_file_contents(const std::filesystem::path& path) {
  auto hashed = hash_file_with_identity(path);
  if (!hashed) return std::unexpected(std::move(hashed.error()));
  return std::move(hashed->hash);
}

std::string_view library_source_revision() { return kMorvaneSourceRevision; }

const std::string& cache_build_identity() {
  static const std::string identity = [] {
    tamrel::Blake3 hasher;
    hasher.update(kLibraryVersion);
    hasher.update(std::string_view("\0", 1));
    const std::uint8_t format[4] = {static_cast<std::uint8_t>(kCacheFormat), 0, 0, 0};
    hasher.update(std::span<const std::uint8_t>(format, 4));
    hasher.update(std::string_view("\0", 1));
    hasher.update(library_source_revision());
    hasher.update(std::string_view("\0\0", 2));
    return hex_prefix(hasher.finish(), 4);
  }();
  return identity;
}

std::filesystem::path cache_root_dir(std::string_view subdirectory) {
  const std::filesystem::path sub{std::string(subdirectory)};
  if (auto dir = env_value("MORVANE_CACHE_DIR"); dir && tamrel::utf8::is_valid(*dir)) {
    return std::filesystem::path(*dir) / sub;
  }
  if (auto xdg = env_value("XDG_CACHE_HOME"); xdg && xdg->front() == '/') {
    return std::filesystem::path(*xdg) / "morvane" / sub;
  }
  if (auto home = env_value("HOME")) return std::filesystem::path(*home) / ".cache" / "morvane" / sub;
  std::array<char, 4096> scratch{};
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, scratch.data(), scratch.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr && *found->pw_dir != '\0') {
    return std::filesystem::path(found->pw_dir) / ".cache" / "morvane" / sub;
  }
  std::error_code error;
  std::filesystem::path cwd = std::filesystem::current_path(error);
  if (error) cwd = ".";
  return cwd / ".morvane" / sub;
}

Result<void> validate_cache_namespace(std::string_view name) {
  constexpr std::size_t kMaxBytes = 128;
  if (name.empty()) {
    return std::unexpected(ExtractionError::validation("Cache namespace must not be empty"));
  }
  if (name.size() > kMaxBytes) {
    return std::unexpected(ExtractionError::validation(fmt::format(
        "Cache namespace must be at most {} bytes, got {}", kMaxBytes, name.size())));
  }
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    const bool allowed = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                         (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.';
    if (!allowed) {
      return std::unexpected(ExtractionError::validation(fmt::format(
          "Cache namespace contains the disallowed byte {}; allowed characters are ASCII "
          "letters, ASCII digits, '-', '_' and '.'",
          quoted_byte(byte))));
    }
  }
  if (name.front() == '.') {
    return std::unexpected(ExtractionError::validation(
        "Cache namespace must not start with '.' (reserved for relative path components)"));
  }
  return {};
}

}  // namespace morvane
