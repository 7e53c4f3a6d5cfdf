#include "logging/buffered_append_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace tamrel {

namespace {

std::string error_text(int error) { return std::error_code(error, std::system_category()).message(); }

// Writes all of `bytes`; answers how many were written before a failure, and the failure.
std::pair<std::size_t, int> write_all(int descriptor, const char* bytes, std::size_t size) {
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(descriptor, bytes + written, size - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {written, errno};
    }
    if (n == 0) return {written, EIO};
    written += static_cast<std::size_t>(n);
  }
  return {written, 0};
}

}  // namespace

std::expected<BufferedAppendFile, std::string> BufferedAppendFile::open(
    const std::filesystem::path& path, std::size_t capacity) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (descriptor < 0) return std::unexpected(error_text(errno));
  return BufferedAppendFile(descriptor, capacity);
}

BufferedAppendFile::BufferedAppendFile(int descriptor, std::size_t capacity)
    : descriptor_(descriptor), capacity_(capacity), buffer_(new char[capacity]) {}

BufferedAppendFile::BufferedAppendFile(BufferedAppendFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      capacity_(other.capacity_),
      used_(std::exchange(other.used_, 0)),
      buffer_(std::move(other.buffer_)) {}

BufferedAppendFile& BufferedAppendFile::operator=(BufferedAppendFile&& other) noexcept {
  if (this != &other) {
    close();
    descriptor_ = std::exchange(other.descriptor_, -1);
    capacity_ = other.capacity_;
    used_ = std::exchange(other.used_, 0);
    buffer_ = std::move(other.buffer_);
  }
  return *this;
}

BufferedAppendFile::~BufferedAppendFile() { close(); }

void BufferedAppendFile::close() {
  if (descriptor_ < 0) return;
  (void)flush();
  ::close(descriptor_);
  descriptor_ = -1;
}

std::expected<void, std::string> BufferedAppendFile::flush() {
  if (used_ == 0) return {};
  const auto [written, error] = write_all(descriptor_, buffer_.get(), used_);
  if (written > 0) {
    std::memmove(buffer_.get(), buffer_.get() + written, used_ - written);
    used_ -= written;
  }
  if (error != 0) return std::unexpected(error_text(error));
  return {};
}

std::expected<void, std::string> BufferedAppendFile::write(std::string_view bytes) {
  if (used_ + bytes.size() > capacity_) {
    if (auto flushed = flush(); !flushed) return flushed;
  }
  if (bytes.size() >= capacity_) {
    const auto [written, error] = write_all(descriptor_, bytes.data(), bytes.size());
    if (error != 0) return std::unexpected(error_text(error));
    return {};
  }
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
  return {};
}

}  // namespace tamrel
