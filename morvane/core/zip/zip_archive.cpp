#include "morvane/core/zip/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "base/utf8.h"

namespace morvane {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

// A libzip source over a ByteSource the source owns.
struct SourceState {
  std::unique_ptr<ByteSource> bytes;
  std::uint64_t position = 0;
  zip_error_t error{};
};

zip_int64_t source_callback(void* userdata, void* data, zip_uint64_t length,
                            zip_source_cmd_t command) {
  auto* state = static_cast<SourceState*>(userdata);
  const std::uint64_t size = state->bytes->size();
  switch (command) {
    case ZIP_SOURCE_OPEN:
      state->position = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const std::uint64_t left = size - std::min(size, state->position);
      const std::uint64_t count = std::min<std::uint64_t>(left, length);
      if (count == 0) return 0;
      if (!state->bytes->read_at(state->position,
                                 std::span<std::uint8_t>(static_cast<std::uint8_t*>(data),
                                                         static_cast<std::size_t>(count)))) {
        zip_error_set(&state->error, ZIP_ER_READ, EIO);
        return -1;
      }
      state->position += count;
      return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->size = size;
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
      const zip_int64_t offset = zip_source_seek_compute_offset(
          state->position, size, data, length, &state->error);
      if (offset < 0) return -1;
      state->position = static_cast<std::uint64_t>(offset);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(state->position);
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

std::string error_text(zip_error_t* error) { return zip_error_strerror(error); }

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max()
                                                           : a + b;
}

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using FileHandle = std::unique_ptr<zip_file_t, FileCloser>;

}  // namespace

std::expected<ZipArchive, std::string> ZipArchive::open(std::unique_ptr<ByteSource> source) {
  auto* state = new SourceState{std::move(source), 0, {}};
  zip_error_init(&state->error);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* zip_source = zip_source_function_create(source_callback, state, &error);
  if (zip_source == nullptr) {
    zip_error_fini(&state->error);
    delete state;
    std::string text = error_text(&error);
    zip_error_fini(&error);
    return std::unexpected(std::move(text));
  }
  ::zip* archive = zip_open_from_source(zip_source, ZIP_RDONLY, &error);
  if (archive == nullptr) {
    zip_source_free(zip_source);
    std::string text = error_text(&error);
    zip_error_fini(&error);
    return std::unexpected(std::move(text));
  }
  zip_error_fini(&error);
  return ZipArchive(archive);
}

std::expected<ZipArchive, std::string> ZipArchive::open_memory(std::span<const std::uint8_t> bytes) {
  return open(std::make_unique<MemoryByteSource>(bytes));
}

std::expected<ZipArchive, std::string> ZipArchive::open_memory(std::string_view bytes) {
  return open_memory(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : archive_(std::exchange(other.archive_, nullptr)) {}

ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
  if (this != &other) {
    if (archive_ != nullptr) zip_discard(archive_);
    archive_ = std::exchange(other.archive_, nullptr);
  }
  return *this;
}

ZipArchive::~ZipArchive() {
  if (archive_ != nullptr) zip_discard(archive_);
}

std::uint64_t ZipArchive::entry_count() const {
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

std::expected<ZipEntryInfo, std::string> ZipArchive::entry_info(std::uint64_t index) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_, index, ZIP_FL_ENC_RAW, &stat) != 0) {
    return std::unexpected(std::string(zip_strerror(archive_)));
  }
  ZipEntryInfo info;
  if ((stat.valid & ZIP_STAT_NAME) != 0 && stat.name != nullptr) info.name = stat.name;
  if ((stat.valid & ZIP_STAT_SIZE) != 0) info.size = stat.size;
  if ((stat.valid & ZIP_STAT_COMP_SIZE) != 0) info.compressed_size = stat.comp_size;
  if ((stat.valid & ZIP_STAT_COMP_METHOD) != 0) info.method = stat.comp_method;
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0) {
    info.encrypted = stat.encryption_method != ZIP_EM_NONE;
  }
  return info;
}

std::optional<std::uint64_t> ZipArchive::locate(std::string_view name) const {
  // Stored names may hold a NUL byte, which the C lookup cannot express; such a name never
  // equals a lookup key without one.
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string key(name);
  const zip_int64_t index = zip_name_locate(archive_, key.c_str(), ZIP_FL_ENC_RAW);
  if (index < 0) return std::nullopt;
  return static_cast<std::uint64_t>(index);
}

std::expected<void, std::string> ZipArchive::check_entry_data(std::uint64_t index) const {
  // Raw (still compressed, still encrypted) data: opening it reads the local header only.
  FileHandle file(zip_fopen_index(archive_, index, ZIP_FL_ENCRYPTED));
  if (!file) return std::unexpected(std::string(zip_strerror(archive_)));
  return {};
}

bool ZipArchive::can_open(std::uint64_t index) const {
  FileHandle file(zip_fopen_index(archive_, index, 0));
  return static_cast<bool>(file);
}

std::expected<std::vector<std::uint8_t>, ZipReadError> ZipArchive::read(std::uint64_t index,
                                                                        std::uint64_t limit) {
  const auto info = entry_info(index);
  if (!info) return std::unexpected(ZipReadError{ZipReadError::Kind::CannotOpen, info.error()});
  FileHandle file(zip_fopen_index(archive_, index, 0));
  if (!file) {
    return std::unexpected(
        ZipReadError{ZipReadError::Kind::CannotOpen, std::string(zip_strerror(archive_))});
  }
  const std::uint64_t declared = info->size;
  const std::uint64_t wanted = std::min(limit, declared);
  std::vector<std::uint8_t> out;
  // One allocation of the size to be read: the declared size, bounded by the caller's limit.
  out.reserve(static_cast<std::size_t>(wanted));
  const auto read_failure = [&file] {
    return std::unexpected(
        ZipReadError{ZipReadError::Kind::ReadFailed, std::string(zip_file_strerror(file.get()))});
  };
  while (out.size() < wanted) {
    const std::size_t have = out.size();
    const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(kReadChunk, wanted - have));
    out.resize(have + step);
    const zip_int64_t got = zip_fread(file.get(), out.data() + have, step);
    if (got < 0) return read_failure();
    out.resize(have + static_cast<std::size_t>(got));
    if (got == 0) break;
  }
  if (out.size() < wanted) {
    return std::unexpected(ZipReadError{
        ZipReadError::Kind::ReadFailed,
        fmt::format("entry data end after {} of its declared {} bytes", out.size(), declared)});
  }
  if (wanted == declared) {
    // One byte more must not exist: data that inflate past the declared size are refused here,
    // whatever the decompressor would go on to yield.
    std::uint8_t probe = 0;
    const zip_int64_t extra = zip_fread(file.get(), &probe, 1);
    if (extra != 0) {
      return std::unexpected(ZipReadError{
          ZipReadError::Kind::ReadFailed,
          fmt::format("entry data exceed the declared size of {} bytes", declared)});
    }
  }
  return out;
}

std::expected<std::optional<std::string>, std::string> read_zip_entry_capped(
    ZipArchive& archive, std::string_view part_path, std::uint64_t limit) {
  const auto index = archive.locate(part_path);
  if (!index) return std::optional<std::string>();
  auto bytes = archive.read(*index, limit);
  if (!bytes) {
    if (bytes.error().kind == ZipReadError::Kind::CannotOpen) return std::optional<std::string>();
    return std::unexpected(std::move(bytes.error().reason));
  }
  std::string text(bytes->begin(), bytes->end());
  if (!tamrel::utf8::is_valid(text)) {
    return std::unexpected(std::string("stream did not contain valid UTF-8"));
  }
  return std::optional<std::string>(std::move(text));
}

Result<std::optional<std::string>> read_package_part(ZipArchive& archive,
                                                     std::string_view part_path,
                                                     std::string_view display_name) {
  auto text = read_zip_entry_capped(archive, part_path);
  if (!text) {
    return std::unexpected(
        ExtractionError::parsing(fmt::format("Failed to read {}: {}", display_name, text.error())));
  }
  return std::move(*text);
}

std::optional<std::string> zip_entry_name_at(const ZipArchive& archive, std::uint64_t index) {
  if (index >= archive.entry_count() || !archive.can_open(index)) return std::nullopt;
  auto info = archive.entry_info(index);
  if (!info) return std::nullopt;
  return std::move(info->name);
}

std::vector<std::string> list_archive_entry_names(const ZipArchive& archive) {
  std::vector<std::string> names;
  const std::uint64_t count = archive.entry_count();
  for (std::uint64_t index = 0; index < count; ++index) {
    if (auto name = zip_entry_name_at(archive, index)) names.push_back(std::move(*name));
  }
  return names;
}

std::optional<std::string> zip_entry_name_under_prefix(const ZipArchive& archive,
                                                       std::string_view prefix,
                                                       std::uint64_t index) {
  auto name = zip_entry_name_at(archive, index);
  if (!name || name->size() <= prefix.size() || !name->starts_with(prefix)) return std::nullopt;
  return name;
}

std::expected<ArchiveTotals, SecurityViolation> validate_archive_limits(
    const SecurityLimits& limits, const ZipArchive& archive) {
  ArchiveTotals totals;
  totals.entries = archive.entry_count();
  if (totals.entries > limits.max_files_in_archive) {
    return std::unexpected(
        SecurityViolation::too_many_files(totals.entries, limits.max_files_in_archive));
  }
  const auto max_ratio = static_cast<double>(limits.max_compression_ratio);
  for (std::uint64_t index = 0; index < totals.entries; ++index) {
    const auto info = archive.entry_info(index);
    if (!info) return std::unexpected(SecurityViolation::unreadable_entry(index, info.error()));
    if (auto located = archive.check_entry_data(index); !located) {
      return std::unexpected(SecurityViolation::unreadable_entry(index, located.error()));
    }
    totals.compressed = saturating_add(totals.compressed, info->compressed_size);
    totals.uncompressed = saturating_add(totals.uncompressed, info->size);
    if (info->size != 0) {
      const double ratio = info->compressed_size == 0
                               ? std::numeric_limits<double>::infinity()
                               : static_cast<double>(info->size) /
                                     static_cast<double>(info->compressed_size);
      if (ratio > max_ratio) {
        return std::unexpected(
            SecurityViolation::zip_bomb_detected(info->compressed_size, info->size, ratio));
      }
    }
    if (totals.uncompressed > limits.max_archive_size) {
      return std::unexpected(
          SecurityViolation::archive_too_large(totals.uncompressed, limits.max_archive_size));
    }
  }
  if (totals.compressed != 0) {
    const double ratio =
        static_cast<double>(totals.uncompressed) / static_cast<double>(totals.compressed);
    if (ratio > max_ratio) {
      return std::unexpected(
          SecurityViolation::zip_bomb_detected(totals.compressed, totals.uncompressed, ratio));
    }
  }
  return totals;
}

}  // namespace morvane
