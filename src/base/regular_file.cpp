#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace tamrel {
namespace {

class RegularFileCategory final : public std::error_category {
 public:
  [[nodiscard]] const char* name() const noexcept override { return "tamrel.regular_file"; }
  [[nodiscard]] std::string message(int) const override {
    return "Not a regular file (a FIFO, socket or device cannot be read as a document)";
  }
  [[nodiscard]] std::error_condition default_error_condition(int) const noexcept override {
    return std::errc::invalid_argument;
  }
};

std::unexpected<std::error_code> system_failure(int error_number) {
  return std::unexpected(std::error_code(error_number, std::system_category()));
}

}  // namespace

std::error_code not_a_regular_file_error() {
  static const RegularFileCategory category;
  return {1, category};
}

std::expected<UniqueFd, std::error_code> open_regular_file_for_reading(
    const std::filesystem::path& path) {
  int descriptor = -1;
  do {
    descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return system_failure(errno);
  UniqueFd file(descriptor);
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return system_failure(errno);
  if (S_ISDIR(status.st_mode)) return system_failure(EISDIR);
  if (!S_ISREG(status.st_mode)) return std::unexpected(not_a_regular_file_error());
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return system_failure(errno);
  return file;
}

}  // namespace tamrel
