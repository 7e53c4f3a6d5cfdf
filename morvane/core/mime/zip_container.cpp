#include "morvane/core/mime/zip_container.h"

#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "morvane/core/mime/byte_order.h"

namespace morvane {
namespace {

constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kZip64LocatorBytes = 20;
constexpr std::size_t kZip64EndRecordBytes = 56;
constexpr std::size_t kCentralHeaderBytes = 46;
constexpr std::string_view kMimetypeName = "mimetype";
constexpr std::size_t kReadWindow = 64 * 1024;

using mime_bytes::u16le;
using mime_bytes::u32le;
using mime_bytes::u64le;

// Sequential reading of the central directory through a window, never past its end.
class CentralDirectoryCursor {
 public:
  CentralDirectoryCursor(ByteSource& source, std::uint64_t offset, std::uint64_t size)
      : source_(source), offset_(offset), size_(size) {}

  // The `length` bytes at `position` (relative to the directory's start), or nullptr when they
  // cannot be read. The caller has checked that they lie inside the directory.
  const std::uint8_t* view(std::uint64_t position, std::size_t length) {
    if (position < window_start_ || position + length > window_start_ + window_.size()) {
      const std::uint64_t remaining = size_ - position;
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(remaining, std::max(length, kReadWindow)));
      window_.resize(want);
      if (!source_.read_at(offset_ + position, window_)) return nullptr;
      window_start_ = position;
    }
    return window_.data() + (position - window_start_);
  }

 private:
  ByteSource& source_;
  std::uint64_t offset_;
  std::uint64_t size_;
  std::vector<std::uint8_t> window_;
  std::uint64_t window_start_ = 0;
};

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

bool has_entry(zip_t* archive, const char* name) {
  return zip_name_locate(archive, name, ZIP_FL_ENC_RAW) >= 0;
}

// Step 6: an ODF type from a "mimetype" entry of at most 47 bytes.
std::optional<std::string_view> odf_type_from_mimetype(zip_t* archive) {
  static constexpr std::array<std::string_view, 3> kOdfTypes = {
      "application/vnd.oasis.opendocument.text",
      "application/vnd.oasis.opendocument.spreadsheet",
      "application/vnd.oasis.opendocument.presentation"};
  const zip_int64_t index = zip_name_locate(archive, "mimetype", ZIP_FL_ENC_RAW);
  if (index < 0) return std::nullopt;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
      (stat.valid & ZIP_STAT_SIZE) == 0 || stat.size > ZipLimits::kMaxMimetypeBytes) {
    return std::nullopt;
  }
  std::unique_ptr<zip_file_t, ZipFileCloser> entry(
      zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
  if (!entry) return std::nullopt;
  std::array<char, ZipLimits::kMaxMimetypeBytes> content{};
  std::size_t filled = 0;
  while (filled < stat.size) {
    const zip_int64_t got = zip_fread(entry.get(), content.data() + filled, stat.size - filled);
    if (got <= 0) return std::nullopt;
    filled += static_cast<std::size_t>(got);
  }
  const std::string_view text(content.data(), filled);
  for (const auto type : kOdfTypes) {
    if (text == type) return type;
  }
  return std::nullopt;
}

// Steps 6 and 7 over an opened archive.
std::optional<std::string_view> identify_opened(zip_t* archive) {
  if (const auto odf = odf_type_from_mimetype(archive)) return odf;
  if (has_entry(archive, "word/document.xml")) {
    return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
  }
  if (has_entry(archive, "xl/workbook.xml")) {
    return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  }
  if (has_entry(archive, "ppt/presentation.xml")) {
    return "application/vnd.openxmlformats-officedocument.presentationml.presentation";
  }
  if (has_entry(archive, "Index/CalculationEngine.iwa")) {
    return "application/x-iwork-numbers-sffnumbers";
  }
  if (has_entry(archive, "Index/Presentation.iwa")) return "application/x-iwork-keynote-sffkey";
  const zip_int64_t entries = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    const char* raw = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (raw == nullptr) continue;
    const std::string_view name(raw);
    if (name.size() >= 12 && (name.starts_with("Index/Slide-") || name.starts_with("Index/Slide_"))) {
      return "application/x-iwork-keynote-sffkey";
    }
  }
  if (has_entry(archive, "Index/Document.iwa")) return "application/x-iwork-pages-sffpages";
  return std::nullopt;
}

// A libzip source over positioned reads of a descriptor the caller keeps owning. libzip reads a
// large central directory field by field and seeks between fields; here a seek only moves a
// number, and a 64 KiB window keeps the reads to one system call per window.
struct PositionedReadState {
  int fd;
  std::uint64_t size;
  std::uint64_t offset = 0;
  zip_error_t error;
  std::vector<std::uint8_t> window;
  std::uint64_t window_start = 0;
};

bool pread_fully(int fd, std::uint8_t* out, std::size_t length, std::uint64_t offset,
                 std::size_t& filled) {
  filled = 0;
  while (filled < length) {
    const ssize_t got = ::pread(fd, out + filled, length - filled, static_cast<off_t>(offset + filled));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return true;
}

// Copies up to `length` bytes at the state's offset into `out`; -1 on a read error.
zip_int64_t read_through_window(PositionedReadState& state, std::uint8_t* out, std::uint64_t length) {
  const std::uint64_t wanted = std::min<std::uint64_t>(length, state.size - state.offset);
  std::size_t filled = 0;
  if (wanted >= kReadWindow) {
    if (!pread_fully(state.fd, out, static_cast<std::size_t>(wanted), state.offset, filled)) {
      return -1;
    }
  } else {
    const bool inside = state.offset >= state.window_start &&
                        state.offset + wanted <= state.window_start + state.window.size();
    if (!inside) {
      state.window.resize(kReadWindow);
      std::size_t got = 0;
      if (!pread_fully(state.fd, state.window.data(), state.window.size(), state.offset, got)) {
        state.window.clear();
        return -1;
      }
      state.window.resize(got);
      state.window_start = state.offset;
    }
    const std::uint64_t available = state.window_start + state.window.size() - state.offset;
    filled = static_cast<std::size_t>(std::min(wanted, available));
    if (filled > 0) {
      std::memcpy(out, state.window.data() + (state.offset - state.window_start), filled);
    }
  }
  state.offset += filled;
  return static_cast<zip_int64_t>(filled);
}

zip_int64_t positioned_read(void* state_pointer, void* data, zip_uint64_t length,
                            zip_source_cmd_t command) {
  auto* state = static_cast<PositionedReadState*>(state_pointer);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      state->offset = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const zip_int64_t got = read_through_window(*state, static_cast<std::uint8_t*>(data), length);
      if (got < 0) zip_error_set(&state->error, ZIP_ER_READ, errno);
      return got;
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->size = state->size;
      stat->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&state->error, data, length);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&state->error);
      delete state;
      return 0;
    case ZIP_SOURCE_SEEK: {
      const zip_int64_t offset =
          zip_source_seek_compute_offset(state->offset, state->size, data, length, &state->error);
      if (offset < 0) return -1;
      state->offset = static_cast<std::uint64_t>(offset);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(state->offset);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                            ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS,
                                            -1);
    default:
      zip_error_set(&state->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

zip_source_t* positioned_read_source(int fd, std::uint64_t size) {
  auto* state = new PositionedReadState{fd, size, 0, {}, {}, 0};
  zip_error_init(&state->error);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_function_create(positioned_read, state, &error);
  zip_error_fini(&error);
  if (source == nullptr) {
    zip_error_fini(&state->error);
    delete state;
  }
  return source;
}

ZipArchive open_source(zip_source_t* source) {
  if (source == nullptr) return nullptr;
  zip_error_t error;
  zip_error_init(&error);
  // No full consistency pass (it reads every entry's local header, several times the cost of
  // identification): the end records and the central directory are bounded before this open, and
  // identification reads only directory names.
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  if (archive == nullptr) {
    zip_source_free(source);
    return nullptr;
  }
  return ZipArchive(archive);
}

}  // namespace

bool MemoryByteSource::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (offset > bytes_.size() || bytes_.size() - offset < out.size()) return false;
  if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
  return true;
}

FileByteSource::FileByteSource(int fd) : fd_(fd) {
  const off_t end = ::lseek(fd, 0, SEEK_END);
  size_ = end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

bool FileByteSource::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  return pread_fully(fd_, out.data(), out.size(), offset, filled) && filled == out.size();
}

namespace {

// Where a central directory lies and how many entries it declares.
struct DirectoryBounds {
  std::uint64_t entries = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
};

// The bounds every directory must keep, whichever end record declared it: one disk, entry count
// and byte size within the limits, and the directory inside the bytes before its end records.
bool directory_bounds_acceptable(const DirectoryBounds& bounds, std::uint64_t entries_here,
                                 std::uint64_t this_disk, std::uint64_t directory_disk,
                                 std::uint64_t ends_at) {
  if (bounds.entries > ZipLimits::kMaxEntries || entries_here != bounds.entries) return false;
  if (this_disk != 0 || directory_disk != 0) return false;
  if (bounds.size > ZipLimits::kMaxCentralDirectoryBytes) return false;
  return bounds.offset <= ends_at && bounds.size <= ends_at - bounds.offset;
}

// The directory named by a ZIP64 end record, when a locator stands just before the classic end
// record at `classic_offset`. libzip follows such a locator to the directory it names, so that
// directory must keep the same bounds as a classic one. Nothing when there is no locator; false
// in `acceptable` when the locator or its record is out of bounds.
std::optional<DirectoryBounds> zip64_directory(ByteSource& source, std::uint64_t classic_offset,
                                               bool& acceptable) {
  acceptable = true;
  if (classic_offset < kZip64LocatorBytes) return std::nullopt;
  std::array<std::uint8_t, kZip64LocatorBytes> locator{};
  if (!source.read_at(classic_offset - kZip64LocatorBytes, locator)) return std::nullopt;
  if (locator[0] != 'P' || locator[1] != 'K' || locator[2] != 6 || locator[3] != 7) {
    return std::nullopt;
  }
  acceptable = false;
  const std::uint64_t locator_offset = classic_offset - kZip64LocatorBytes;
  const std::uint64_t record_offset = u64le(locator.data() + 8);
  if (u32le(locator.data() + 4) != 0 || u32le(locator.data() + 16) > 1) return std::nullopt;
  if (record_offset > locator_offset || locator_offset - record_offset < kZip64EndRecordBytes) {
    return std::nullopt;
  }
  std::array<std::uint8_t, kZip64EndRecordBytes> record{};
  if (!source.read_at(record_offset, record)) return std::nullopt;
  if (record[0] != 'P' || record[1] != 'K' || record[2] != 6 || record[3] != 6) return std::nullopt;
  const DirectoryBounds bounds{u64le(record.data() + 32), u64le(record.data() + 40),
                               u64le(record.data() + 48)};
  if (!directory_bounds_acceptable(bounds, u64le(record.data() + 24), u32le(record.data() + 16),
                                   u32le(record.data() + 20), record_offset)) {
    return std::nullopt;
  }
  acceptable = true;
  return bounds;
}

// Step 4: walk the directory; the running total stays inside its declared size.
bool central_directory_walk_acceptable(ByteSource& source, const DirectoryBounds& bounds) {
  CentralDirectoryCursor cursor(source, bounds.offset, bounds.size);
  std::uint64_t consumed = 0;
  bool mimetype_seen = false;
  for (std::uint64_t entry = 0; entry < bounds.entries; ++entry) {
    if (bounds.size - consumed < kCentralHeaderBytes) return false;
    const std::uint8_t* header = cursor.view(consumed, kCentralHeaderBytes);
    if (header == nullptr) return false;
    if (header[0] != 'P' || header[1] != 'K' || header[2] != 1 || header[3] != 2) return false;
    const std::uint64_t name_length = u16le(header + 28);
    const std::uint64_t record_length =
        kCentralHeaderBytes + name_length + u16le(header + 30) + u16le(header + 32);
    // 64-bit sums of 16-bit lengths over at most 10,000 entries cannot overflow; the bound
    // against the declared size is what matters.
    if (record_length > bounds.size - consumed) return false;
    if (name_length == kMimetypeName.size()) {
      const std::uint8_t* name = cursor.view(consumed + kCentralHeaderBytes, kMimetypeName.size());
      if (name == nullptr) return false;
      if (std::memcmp(name, kMimetypeName.data(), kMimetypeName.size()) == 0) {
        if (mimetype_seen) return false;
        mimetype_seen = true;
      }
    }
    consumed += record_length;
  }
  return true;
}

}  // namespace

bool zip_central_directory_acceptable(ByteSource& source) {
  // Step 1: size bounds, before anything is read.
  const std::uint64_t size = source.size();
  if (size < ZipLimits::kMinArchiveBytes || size > ZipLimits::kMaxArchiveBytes) return false;

  // Step 2: the end record nearest the end of the last 65,557 bytes.
  const std::uint64_t window_size = std::min(size, ZipLimits::kEndRecordWindow);
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(window_size));
  if (!source.read_at(size - window_size, tail)) return false;
  std::size_t record = tail.size();
  for (std::size_t i = tail.size() - 4 + 1; i-- > 0;) {
    if (tail[i] == 'P' && tail[i + 1] == 'K' && tail[i + 2] == 5 && tail[i + 3] == 6) {
      record = i;
      break;
    }
  }
  if (record == tail.size() || tail.size() - record < kEndRecordBytes) return false;

  // Step 3: the record's fields.
  const std::uint8_t* end = tail.data() + record;
  const std::uint64_t record_offset = size - window_size + record;
  const DirectoryBounds classic{u16le(end + 10), u32le(end + 12), u32le(end + 16)};
  const std::uint16_t comment_length = u16le(end + 20);
  if (tail.size() - record - comment_length != kEndRecordBytes) return false;
  if (!directory_bounds_acceptable(classic, u16le(end + 8), u16le(end + 4), u16le(end + 6),
                                   size)) {
    return false;
  }

  // A ZIP64 locator before the end record names the directory libzip will read instead.
  bool zip64_acceptable = true;
  const std::optional<DirectoryBounds> zip64 = zip64_directory(source, record_offset, zip64_acceptable);
  if (!zip64_acceptable) return false;
  if (zip64 && !central_directory_walk_acceptable(source, *zip64)) return false;
  return central_directory_walk_acceptable(source, classic);
}

std::optional<std::string_view> sniff_zip_entries_mime(std::span<const std::uint8_t> bytes) {
  MemoryByteSource source(bytes);
  if (!zip_central_directory_acceptable(source)) return std::nullopt;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_error_fini(&error);
  const ZipArchive archive = open_source(buffer);
  if (!archive) return std::nullopt;
  return identify_opened(archive.get());
}

std::optional<std::string_view> identify_zip_container_file(int fd) {
  FileByteSource source(fd);
  if (!zip_central_directory_acceptable(source)) return std::nullopt;
  const ZipArchive archive = open_source(positioned_read_source(fd, source.size()));
  if (!archive) return std::nullopt;
  return identify_opened(archive.get());
}

}  // namespace morvane
