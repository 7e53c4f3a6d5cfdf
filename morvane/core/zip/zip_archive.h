// The ZIP reader of the Office packages: an archive over bytes in memory or over an open file,
// entries by index with their stored names (raw bytes, no code-page conversion), declared sizes,
// compressed sizes and flags, an entry opened by its exact stored name, and reads through a byte
// limit. libzip decodes the format; the reader counts the bytes itself, so a read never yields
// more than the entry declares: data that inflate past the declared size are a read failure. The
// limits an archive must keep (entry count, sizes, ratios) are checked by
// validate_archive_limits before any entry is read for content.
//
// An archive is used by one thread at a time (reads move its position); it may move between
// threads. Bytes in memory are borrowed and must outlive the archive.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/core/config/extraction_config.h"
#include "morvane/core/error/extraction_error.h"
#include "morvane/core/mime/zip_container.h"

struct zip;

namespace morvane {

struct ZipEntryInfo {
  std::string name;  // as stored
  std::uint64_t size = 0;             // declared uncompressed size
  std::uint64_t compressed_size = 0;
  std::uint16_t method = 0;
  bool encrypted = false;
};

// Why a read stopped: the entry could not be opened at all (encrypted, unsupported method,
// damaged local header), or its data failed while being read.
struct ZipReadError {
  enum class Kind : std::uint8_t { CannotOpen, ReadFailed };
  Kind kind = Kind::ReadFailed;
  std::string reason;
};

class ZipArchive {
 public:
  // The archive reader's own message on failure (for example "Not a zip archive").
  static std::expected<ZipArchive, std::string> open(std::unique_ptr<ByteSource> source);
  static std::expected<ZipArchive, std::string> open_memory(std::span<const std::uint8_t> bytes);
  static std::expected<ZipArchive, std::string> open_memory(std::string_view bytes);

  ZipArchive(ZipArchive&& other) noexcept;
  ZipArchive& operator=(ZipArchive&& other) noexcept;
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;
  ~ZipArchive();

  [[nodiscard]] std::uint64_t entry_count() const;
  // The entry's facts from the central directory; the reader's message when they cannot be read.
  [[nodiscard]] std::expected<ZipEntryInfo, std::string> entry_info(std::uint64_t index) const;
  // The index of the entry stored under exactly `name` (bytes compared, case counts).
  [[nodiscard]] std::optional<std::uint64_t> locate(std::string_view name) const;
  // Checks that the entry's local header can be found and read, without decoding its data.
  [[nodiscard]] std::expected<void, std::string> check_entry_data(std::uint64_t index) const;
  // True when the entry can be opened for reading (decompression and decryption available).
  [[nodiscard]] bool can_open(std::uint64_t index) const;

  // The entry's decompressed content, at most `limit` bytes (a longer entry is cut there). Data
  // that go on past the entry's declared size are a ReadFailed error.
  std::expected<std::vector<std::uint8_t>, ZipReadError> read(std::uint64_t index,
                                                              std::uint64_t limit);

 private:
  explicit ZipArchive(::zip* archive) : archive_(archive) {}
  ::zip* archive_ = nullptr;
};

// 100 MiB: the most read from one package part.
inline constexpr std::uint64_t kMaxPackagePartBytes = 104'857'600;

// A named part read as UTF-8 text: nullopt when the name is not stored or the entry cannot be
// opened; at most `limit` bytes (a longer part is cut silently); an error with the reader's or
// the UTF-8 check's reason ("stream did not contain valid UTF-8") when reading fails.
std::expected<std::optional<std::string>, std::string> read_zip_entry_capped(
    ZipArchive& archive, std::string_view part_path, std::uint64_t limit = kMaxPackagePartBytes);

// The same, with failures as Parsing errors "Failed to read " + display name + ": " + reason.
Result<std::optional<std::string>> read_package_part(ZipArchive& archive,
                                                     std::string_view part_path,
                                                     std::string_view display_name);
inline Result<std::optional<std::string>> read_zip_part_bounded(ZipArchive& archive,
                                                                std::string_view part_path,
                                                                std::string_view display_name) {
  return read_package_part(archive, part_path, display_name);
}

// The name of the entry at `index` when it can be opened, else nullopt.
std::optional<std::string> zip_entry_name_at(const ZipArchive& archive, std::uint64_t index);
// The names of all entries that can be opened, in archive order.
std::vector<std::string> list_archive_entry_names(const ZipArchive& archive);
// The entry's name when it can be opened, begins with `prefix` and is longer than it.
std::optional<std::string> zip_entry_name_under_prefix(const ZipArchive& archive,
                                                       std::string_view prefix,
                                                       std::uint64_t index);

struct ArchiveTotals {
  std::uint64_t entries = 0;
  std::uint64_t uncompressed = 0;  // saturating sums
  std::uint64_t compressed = 0;
};

// The archive's entry count, per-entry and whole-archive compression ratios and total
// uncompressed size against `limits`, from the central directory's declared sizes, before any
// entry is read for content. An entry whose facts or local header cannot be read fails with
// UnreadableEntry.
std::expected<ArchiveTotals, SecurityViolation> validate_archive_limits(
    const SecurityLimits& limits, const ZipArchive& archive);

}  // namespace morvane
