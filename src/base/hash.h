// Content hashing: SHA-256 (OpenSSL) and BLAKE3 (the official C implementation), as streaming
// hashers, one-shot functions over memory and whole-file functions, plus lower-case hex output.
// Digests are 32 bytes. The free functions may be called from any thread. A hasher object holds
// the state of one message and is not synchronised: one thread uses it at a time (it may be moved
// to another thread between calls).
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace tamrel {

std::string to_hex(std::span<const std::uint8_t> bytes);
std::string to_hex(std::string_view bytes);

// SHA-256 over a message fed in pieces. finish() returns the digest and starts a new, empty
// message, so one hasher can hash many messages. A moved-from hasher is also an empty one.
// Throws std::runtime_error only when OpenSSL cannot provide SHA-256 at all (a broken
// installation), never because of the data.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(Sha256&& other) noexcept;
  Sha256& operator=(Sha256&& other) noexcept;
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::span<const std::uint8_t> bytes);
  void update(std::string_view bytes);
  std::array<std::uint8_t, 32> finish();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

std::array<std::uint8_t, 32> sha256(std::span<const std::uint8_t> bytes);
std::array<std::uint8_t, 32> sha256(std::string_view bytes);
std::string sha256_hex(std::span<const std::uint8_t> bytes);
std::string sha256_hex(std::string_view bytes);

// BLAKE3 (unkeyed, 32-byte output) over a message fed in pieces; same life cycle as Sha256.
// The hashing itself runs on the calling thread only. Feeding large pieces (tens of KiB or more)
// lets the implementation hash several chunks at once with SIMD.
class Blake3 {
 public:
  Blake3();
  ~Blake3();
  Blake3(Blake3&& other) noexcept;
  Blake3& operator=(Blake3&& other) noexcept;
  Blake3(const Blake3&) = delete;
  Blake3& operator=(const Blake3&) = delete;

  void update(std::span<const std::uint8_t> bytes);
  void update(std::string_view bytes);
  std::array<std::uint8_t, 32> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

std::array<std::uint8_t, 32> blake3(std::span<const std::uint8_t> bytes);
std::array<std::uint8_t, 32> blake3(std::string_view bytes);
std::string blake3_hex(std::span<const std::uint8_t> bytes);
std::string blake3_hex(std::string_view bytes);

// Hash a whole file, read sequentially in 1 MiB pieces so memory stays flat for any size.
// The error text names the file and says whether opening or reading it failed, and why.
std::expected<std::string, std::string> sha256_file_hex(const std::filesystem::path& path);

// The one streaming file digest behind the whole-file hashes, with what callers may vary: the
// size of each read (1 MiB when 0), a size limit after which reading stops one byte past it,
// and a sink that receives every piece read (to copy or keep the bytes while hashing).
struct FileDigestOptions {
  std::size_t read_size = 0;
  std::optional<std::uint64_t> size_limit;
  std::function<void(std::span<const std::uint8_t>)> sink;
};

struct FileDigest {
  std::string hex;             // lower-case SHA-256 of the bytes read
  std::uint64_t byte_count = 0;  // bytes read; at most size_limit + 1
  bool over_limit = false;     // more than size_limit bytes were found (the digest is partial)
};

// The failure of opening or reading, with the texts of sha256_file_hex.
struct FileDigestError {
  std::error_code error;
  std::string text;
};

std::expected<FileDigest, FileDigestError> sha256_file_digest(const std::filesystem::path& path,
                                                              const FileDigestOptions& options);
std::expected<std::string, std::string> blake3_file_hex(const std::filesystem::path& path);

}  // namespace tamrel
