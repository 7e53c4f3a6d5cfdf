#include "logging/standard_error.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

namespace tamrel {

void write_standard_error_line(std::string_view line) {
  static std::mutex stream_lock;
  std::string text;
  text.reserve(line.size() + 1);
  text.append(line);
  text.push_back('\n');
  std::lock_guard lock(stream_lock);
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere left to report it
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace tamrel
