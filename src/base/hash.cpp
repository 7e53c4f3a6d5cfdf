#include "base/hash.h"

#include "base/regular_file.h"

#include <blake3.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace tamrel {
namespace {

constexpr std::size_t file_read_size = std::size_t{1} << 20;

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Fetched once: the implicit fetch behind EVP_sha256() would look the provider up again on
// every initialisation, which dominates the cost of hashing short strings. The fetched object
// lives as long as the process.
const EVP_MD* sha256_algorithm() {
  static EVP_MD* const algorithm = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  if (algorithm == nullptr) {
    throw std::runtime_error("OpenSSL does not provide SHA-256");
  }
  return algorithm;
}

void start_sha256(EVP_MD_CTX* handle) {
  if (EVP_DigestInit_ex2(handle, sha256_algorithm(), nullptr) != 1) {
    throw std::runtime_error("OpenSSL could not start a SHA-256 digest");
  }
}

template <class Hasher>
std::expected<FileDigest, FileDigestError> digest_file(const std::filesystem::path& path,
                                                       const FileDigestOptions& options) {
  const auto opened = open_regular_file_for_reading(path);
  if (!opened) {
    return std::unexpected(FileDigestError{opened.error(),
                                           fmt::format("Could not open \"{}\" for hashing: {}", path.string(),
                                                       opened.error().message())});
  }
  const UniqueFd& file = *opened;
  // Only a hint for read-ahead; hashing is correct whether or not the kernel takes it.
  ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  Hasher hasher;
  const std::size_t read_size = options.read_size == 0 ? file_read_size : options.read_size;
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(read_size);
  std::uint64_t total = 0;
  for (;;) {
    std::size_t wanted = read_size;
    if (options.size_limit) {
      // Never read more than one byte past the limit: that byte is enough to refuse the file.
      const std::uint64_t remaining = *options.size_limit + 1 - total;
      if (remaining == 0) break;
      if (remaining < wanted) wanted = static_cast<std::size_t>(remaining);
    }
    const ssize_t count = ::read(file.get(), buffer.get(), wanted);
    if (count < 0) {
      const int error = errno;
      if (error == EINTR) {
        continue;
      }
      return std::unexpected(FileDigestError{std::error_code(error, std::generic_category()),
                                             fmt::format("Could not read \"{}\" for hashing: {}", path.string(),
                                                         std::generic_category().message(error))});
    }
    if (count == 0) {
      break;
    }
    const std::span<const std::uint8_t> piece(buffer.get(), static_cast<std::size_t>(count));
    total += piece.size();
    hasher.update(piece);
    if (options.sink) options.sink(piece);
  }
  return FileDigest{to_hex(hasher.finish()), total, options.size_limit && total > *options.size_limit};
}

template <class Hasher>
std::expected<std::string, std::string> hash_file_hex(const std::filesystem::path& path) {
  auto digest = digest_file<Hasher>(path, FileDigestOptions{});
  if (!digest) return std::unexpected(std::move(digest.error().text));
  return std::move(digest->hex);
}

}  // namespace

std::string to_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text(bytes.size() * 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    text[2 * i] = digits[bytes[i] >> 4];
    text[2 * i + 1] = digits[bytes[i] & 0x0F];
  }
  return text;
}

std::string to_hex(std::string_view bytes) { return to_hex(as_bytes(bytes)); }

// ---- SHA-256 ----

struct Sha256::Context {
  EVP_MD_CTX* handle = nullptr;

  Context() : handle(EVP_MD_CTX_new()) {
    if (handle == nullptr) {
      throw std::bad_alloc();
    }
    try {
      start_sha256(handle);
    } catch (...) {
      EVP_MD_CTX_free(handle);
      throw;
    }
  }
  ~Context() { EVP_MD_CTX_free(handle); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {}
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&& other) noexcept = default;
Sha256& Sha256::operator=(Sha256&& other) noexcept = default;

void Sha256::update(std::span<const std::uint8_t> bytes) {
  if (!context_) {
    context_ = std::make_unique<Context>();
  }
  if (bytes.empty()) {
    return;
  }
  if (EVP_DigestUpdate(context_->handle, bytes.data(), bytes.size()) != 1) {
    throw std::runtime_error("OpenSSL could not update a SHA-256 digest");
  }
}

void Sha256::update(std::string_view bytes) { update(as_bytes(bytes)); }

std::array<std::uint8_t, 32> Sha256::finish() {
  if (!context_) {
    context_ = std::make_unique<Context>();
  }
  std::array<std::uint8_t, 32> digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context_->handle, digest.data(), &length) != 1 || length != digest.size()) {
    throw std::runtime_error("OpenSSL could not finish a SHA-256 digest");
  }
  start_sha256(context_->handle);
  return digest;
}

std::array<std::uint8_t, 32> sha256(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, 32> digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, sha256_algorithm(),
                 nullptr) != 1 ||
      length != digest.size()) {
    throw std::runtime_error("OpenSSL could not compute a SHA-256 digest");
  }
  return digest;
}

std::array<std::uint8_t, 32> sha256(std::string_view bytes) { return sha256(as_bytes(bytes)); }
std::string sha256_hex(std::span<const std::uint8_t> bytes) { return to_hex(sha256(bytes)); }
std::string sha256_hex(std::string_view bytes) { return to_hex(sha256(bytes)); }

std::expected<std::string, std::string> sha256_file_hex(const std::filesystem::path& path) {
  return hash_file_hex<Sha256>(path);
}

std::expected<FileDigest, FileDigestError> sha256_file_digest(const std::filesystem::path& path,
                                                              const FileDigestOptions& options) {
  return digest_file<Sha256>(path, options);
}

// ---- BLAKE3 ----

struct Blake3::State {
  blake3_hasher hasher;
  State() { blake3_hasher_init(&hasher); }
};

Blake3::Blake3() : state_(std::make_unique<State>()) {}
Blake3::~Blake3() = default;
Blake3::Blake3(Blake3&& other) noexcept = default;
Blake3& Blake3::operator=(Blake3&& other) noexcept = default;

void Blake3::update(std::span<const std::uint8_t> bytes) {
  if (!state_) {
    state_ = std::make_unique<State>();
  }
  blake3_hasher_update(&state_->hasher, bytes.data(), bytes.size());
}

void Blake3::update(std::string_view bytes) { update(as_bytes(bytes)); }

std::array<std::uint8_t, 32> Blake3::finish() {
  if (!state_) {
    state_ = std::make_unique<State>();
  }
  std::array<std::uint8_t, 32> digest{};
  blake3_hasher_finalize(&state_->hasher, digest.data(), digest.size());
  blake3_hasher_reset(&state_->hasher);
  return digest;
}

std::array<std::uint8_t, 32> blake3(std::span<const std::uint8_t> bytes) {
  blake3_hasher hasher;
  blake3_hasher_init(&hasher);
  blake3_hasher_update(&hasher, bytes.data(), bytes.size());
  std::array<std::uint8_t, 32> digest{};
  blake3_hasher_finalize(&hasher, digest.data(), digest.size());
  return digest;
}

std::array<std::uint8_t, 32> blake3(std::string_view bytes) { return blake3(as_bytes(bytes)); }
std::string blake3_hex(std::span<const std::uint8_t> bytes) { return to_hex(blake3(bytes)); }
std::string blake3_hex(std::string_view bytes) { return to_hex(blake3(bytes)); }

std::expected<std::string, std::string> blake3_file_hex(const std::filesystem::path& path) {
  return hash_file_hex<Blake3>(path);
}

}  // namespace tamrel
