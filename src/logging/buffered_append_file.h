// A file opened for appending behind a fixed in-memory buffer: small writes are copied into the
// buffer and reach the file when it fills, on flush(), and when the object is destroyed; a write
// that does not fit goes straight through. Failures answer the system's error text. One thread
// at a time.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace tamrel {

class BufferedAppendFile {
 public:
  static constexpr std::size_t kDefaultCapacity = 8'192;

  // Opens `path` for appending, creating it when it is missing.
  static std::expected<BufferedAppendFile, std::string> open(const std::filesystem::path& path,
                                                             std::size_t capacity = kDefaultCapacity);

  BufferedAppendFile(BufferedAppendFile&& other) noexcept;
  BufferedAppendFile& operator=(BufferedAppendFile&& other) noexcept;
  BufferedAppendFile(const BufferedAppendFile&) = delete;
  BufferedAppendFile& operator=(const BufferedAppendFile&) = delete;
  // Pushes what is buffered (a failure is lost) and closes the file.
  ~BufferedAppendFile();

  // All of `bytes`, or the error text; bytes the file refused stay buffered for the next push.
  std::expected<void, std::string> write(std::string_view bytes);
  std::expected<void, std::string> flush();

 private:
  BufferedAppendFile(int descriptor, std::size_t capacity);
  void close();

  int descriptor_ = -1;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace tamrel
