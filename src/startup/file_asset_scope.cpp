#include "startup/file_asset_scope.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <optional>

#include "base/percent_encoding.h"
#include "startup/startup_errors.h"

namespace tamrel {
namespace {

constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// The C library has no wrapper for openat2.
int open_beneath(int directory, const std::string& relative) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(kOpenFlags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(::syscall(SYS_openat2, directory, relative.c_str(), &how, sizeof(how)));
}

}  // namespace

Result<UniqueFd> open_file_asset(const std::filesystem::path& data_directory, std::string_view requested_path) {
  const auto refuse = [] { return std::unexpected(startup_errors::file_asset_refused()); };
  const std::optional<std::string> decoded = percent_decode(requested_path, MalformedEscape::refuse);
  if (!decoded || decoded->find('\0') != std::string::npos) return refuse();

  const std::filesystem::path images = (data_directory / "assets" / "images").lexically_normal();
  std::string prefix = images.native();
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  prefix.push_back('/');
  if (!images.is_absolute() || decoded->size() <= prefix.size() || decoded->compare(0, prefix.size(), prefix) != 0) {
    return refuse();
  }
  const std::string relative = decoded->substr(prefix.size());

  UniqueFd folder(::open(images.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return refuse();
  // A kernel without openat2 (before Linux 5.6) refuses every request rather than resolving
  // in a way that could be raced.
  UniqueFd file(open_beneath(folder.get(), relative));
  if (!file.valid()) return refuse();

  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return refuse();
  // Reads should block as usual; O_NONBLOCK only kept the open itself from waiting on a FIFO.
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return refuse();
  return file;
}

}  // namespace tamrel
