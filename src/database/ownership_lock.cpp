#include "database/ownership_lock.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <system_error>

namespace tamrel::database {
namespace {

constexpr std::string_view kDifferentLibrary =
    "This process already owns a different Tamrel library. Restart before changing the active "
    "library root.";

struct OwnershipSlot {
  std::filesystem::path directory;
  int descriptor = -1;  // never closed
};

std::mutex slot_mutex;
std::optional<OwnershipSlot> ownership_slot;  // guarded by slot_mutex; set at most once

std::string system_error_text(int error_number) {
  return std::error_code(error_number, std::system_category()).message();
}

void close_descriptor(int descriptor) {
  // A close interrupted by a signal has still released the descriptor on Linux.
  (void)::close(descriptor);
}

// Creates the directory, inspects and opens the lock file, and takes the lock; answers the open
// descriptor.
std::expected<int, std::string> lock_directory(const std::filesystem::path& directory) {
  std::error_code created;
  std::filesystem::create_directories(directory, created);
  if (created)
    return std::unexpected(fmt::format("Could not open library storage: {}", created.message()));

  const std::filesystem::path lock_path = directory / kLibraryOwnerLockFileName;
  struct stat status {};
  if (::lstat(lock_path.c_str(), &status) != 0) {
    if (errno != ENOENT) {
      return std::unexpected(fmt::format("Could not inspect the library ownership lock: {}",
                                         system_error_text(errno)));
    }
  } else if (S_ISDIR(status.st_mode) || S_ISLNK(status.st_mode)) {
    return std::unexpected(
        std::string("The library ownership lock is not a regular file. It was left unchanged."));
  }

  // Never truncated: the content is not ours to change. O_NOFOLLOW refuses a link that appeared
  // after the inspection.
  int descriptor = -1;
  do {
    descriptor = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    return std::unexpected(
        fmt::format("Could not open the library ownership lock: {}", system_error_text(errno)));
  }

  // flock, not fcntl record locks: those do not exclude a second descriptor of the same process
  // and vanish when any descriptor of the file is closed.
  int locked = -1;
  do {
    locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int lock_error = errno;
    close_descriptor(descriptor);
    if (lock_error == EWOULDBLOCK) {
      return std::unexpected(
          fmt::format("{}: Another Tamrel process is using this library. Close that instance "
                      "before opening the same "
                      "library. No restore was attempted.",
                      kLibraryInUseMarker));
    }
    return std::unexpected(
        fmt::format("Could not acquire the library ownership lock: {}. Startup was refused before "
                    "opening or restoring "
                    "learner data.",
                    system_error_text(lock_error)));
  }
  return descriptor;
}

}  // namespace

bool same_library_directory(const std::filesystem::path& first,
                            const std::filesystem::path& second) {
  // Iterating a path yields an empty element for a trailing separator; skipping empty elements
  // makes "a/b/" and "a/b" the same directory.
  auto a = first.begin();
  auto b = second.begin();
  while (true) {
    while (a != first.end() && a->empty()) ++a;
    while (b != second.end() && b->empty()) ++b;
    if (a == first.end() || b == second.end()) return a == first.end() && b == second.end();
    if (*a != *b) return false;
    ++a;
    ++b;
  }
}

std::expected<void, std::string> acquire_library_ownership_lock(
    const std::filesystem::path& library_directory) {
  std::lock_guard guard(slot_mutex);
  if (ownership_slot) {
    if (same_library_directory(ownership_slot->directory, library_directory)) return {};
    return std::unexpected(std::string(kDifferentLibrary));
  }
  auto descriptor = lock_directory(library_directory);
  if (!descriptor) return std::unexpected(std::move(descriptor.error()));
  ownership_slot = OwnershipSlot{library_directory, *descriptor};
  return {};
}

}  // namespace tamrel::database
