// ZIP container identification: tells an ODF, OOXML or iWork document held in a complete ZIP
// archive from a plain ZIP archive. The archive's end record and central directory are checked
// by our own code first, never reading outside the bounds below; only an archive that passes is
// opened with libzip, which reads the "mimetype" entry when it is at most 47 bytes and looks up
// the entry names.
//
// Bounds: archives of 22 to 524,288,000 bytes; the end record searched in the last 65,557 bytes;
// at most 10,000 entries; a central directory of at most 104,857,600 bytes.
//
// Pure functions over their argument; any thread. A ByteSource is used by one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace morvane {

// Random access to the bytes of a candidate archive.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  [[nodiscard]] virtual std::uint64_t size() const = 0;
  // Fills `out` from `offset`; false when the bytes cannot all be read.
  virtual bool read_at(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  [[nodiscard]] std::uint64_t size() const override { return bytes_.size(); }
  bool read_at(std::uint64_t offset, std::span<std::uint8_t> out) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// Positioned reads of an open file descriptor (not owned); the size comes from seeking to its
// end, so nothing is read to learn it.
class FileByteSource final : public ByteSource {
 public:
  explicit FileByteSource(int fd);
  [[nodiscard]] std::uint64_t size() const override { return size_; }
  bool read_at(std::uint64_t offset, std::span<std::uint8_t> out) override;

 private:
  int fd_;
  std::uint64_t size_ = 0;
};

struct ZipLimits {
  static constexpr std::uint64_t kMinArchiveBytes = 22;
  static constexpr std::uint64_t kMaxArchiveBytes = 524'288'000;
  static constexpr std::uint64_t kEndRecordWindow = 65'557;  // 65,535-byte comment + 22
  static constexpr std::uint64_t kMaxEntries = 10'000;
  static constexpr std::uint64_t kMaxCentralDirectoryBytes = 104'857'600;
  static constexpr std::uint64_t kMaxMimetypeBytes = 47;
};

// The structural checks alone: size bounds, end record, central-directory walk (with at most
// one entry named "mimetype"). True when the archive may be opened.
bool zip_central_directory_acceptable(ByteSource& source);

// Identification over a complete archive in memory; the answer is one of nine constant types.
std::optional<std::string_view> sniff_zip_entries_mime(std::span<const std::uint8_t> bytes);

// Identification over an open file. The descriptor stays the caller's; its file offset may move.
std::optional<std::string_view> identify_zip_container_file(int fd);

}  // namespace morvane
