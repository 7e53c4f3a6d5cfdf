#include "media/remove_file_if_present.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "logging/error_mapping.h"

namespace tamrel {

Result<void> remove_file_if_present(const std::filesystem::path& path) {
  if (std::remove(path.c_str()) == 0) return {};
  const int error = errno;
  if (error == ENOENT) return {};
  return std::unexpected(map_file_error(std::error_code(error, std::system_category())));
}

}  // namespace tamrel
