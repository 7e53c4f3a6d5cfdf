#include "morvane/core/ole/compound_file.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "base/utf8.h"

namespace morvane {
namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFFu;
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFAu;
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr std::size_t kDirectoryEntryBytes = 128;

std::uint16_t u16_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t u32_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

std::uint64_t u64_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint64_t>(u32_at(bytes, at)) |
         (static_cast<std::uint64_t>(u32_at(bytes, at + 4)) << 32);
}

// The UTF-16LE name of a directory entry (its length field counts the terminating NUL).
std::string entry_name(std::span<const std::uint8_t> record) {
  const std::uint16_t length = std::min<std::uint16_t>(u16_at(record, 64), 64);
  std::string name;
  const std::size_t units = length >= 2 ? (length / 2) - 1 : 0;
  for (std::size_t i = 0; i < units; ++i) {
    char32_t unit = u16_at(record, i * 2);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
      const char32_t low = u16_at(record, (i + 1) * 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    tamrel::utf8::append_scalar(name, unit);
  }
  return name;
}

}  // namespace

bool compound_names_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::span<const std::uint8_t> CompoundFile::sector(std::uint32_t index) const {
  const std::uint64_t offset = (static_cast<std::uint64_t>(index) + 1) * sector_size_;
  return bytes_.subspan(static_cast<std::size_t>(offset), sector_size_);
}

std::expected<std::vector<std::uint32_t>, std::string> CompoundFile::chain(
    std::uint32_t start, const std::vector<std::uint32_t>& table, std::uint64_t limit) const {
  std::vector<std::uint32_t> sectors;
  std::vector<bool> seen(table.size(), false);
  std::uint32_t current = start;
  while (current != kEndOfChain) {
    if (current >= table.size() || current >= limit) {
      return std::unexpected(fmt::format("sector {} lies outside the file", current));
    }
    if (seen[current]) return std::unexpected(fmt::format("sector chain loops at sector {}", current));
    seen[current] = true;
    sectors.push_back(current);
    current = table[current];
  }
  return sectors;
}

std::expected<CompoundFile, std::string> CompoundFile::open(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (bytes.size() < 512 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
    return std::unexpected(std::string("not a compound file"));
  }
  CompoundFile file;
  file.bytes_ = bytes;
  const std::uint16_t major = u16_at(bytes, 0x1A);
  const std::uint16_t shift = u16_at(bytes, 0x1E);
  if (u16_at(bytes, 0x1C) != 0xFFFE) return std::unexpected(std::string("bad byte order mark"));
  if (!((major == 3 && shift == 9) || (major == 4 && shift == 12))) {
    return std::unexpected(fmt::format("unsupported version {} with sector shift {}", major, shift));
  }
  if (u16_at(bytes, 0x20) != 6) return std::unexpected(std::string("bad mini sector shift"));
  file.sector_size_ = 1u << shift;
  file.mini_cutoff_ = u32_at(bytes, 0x38);
  if (bytes.size() < file.sector_size_) return std::unexpected(std::string("file too short"));
  file.sector_count_ = (bytes.size() - file.sector_size_) / file.sector_size_;

  // The allocation table's sectors: 109 in the header, the rest through the DIFAT chain.
  const std::uint32_t fat_sector_total = u32_at(bytes, 0x2C);
  if (fat_sector_total > file.sector_count_) {
    return std::unexpected(std::string("allocation table larger than the file"));
  }
  std::vector<std::uint32_t> fat_sectors;
  for (std::size_t i = 0; i < kHeaderDifatEntries && fat_sectors.size() < fat_sector_total; ++i) {
    fat_sectors.push_back(u32_at(bytes, 0x4C + i * 4));
  }
  std::uint32_t difat = u32_at(bytes, 0x44);
  std::uint64_t difat_steps = 0;
  const std::size_t per_difat = file.sector_size_ / 4 - 1;
  while (fat_sectors.size() < fat_sector_total) {
    if (difat > kMaxRegularSector || difat >= file.sector_count_ ||
        ++difat_steps > file.sector_count_) {
      return std::unexpected(std::string("damaged DIFAT chain"));
    }
    const auto block = file.sector(difat);
    for (std::size_t i = 0; i < per_difat && fat_sectors.size() < fat_sector_total; ++i) {
      fat_sectors.push_back(u32_at(block, i * 4));
    }
    difat = u32_at(block, per_difat * 4);
  }
  file.fat_.reserve(fat_sectors.size() * (file.sector_size_ / 4));
  for (const std::uint32_t index : fat_sectors) {
    if (index >= file.sector_count_) {
      return std::unexpected(fmt::format("sector {} lies outside the file", index));
    }
    const auto block = file.sector(index);
    for (std::size_t i = 0; i < file.sector_size_ / 4; ++i) file.fat_.push_back(u32_at(block, i * 4));
  }

  // The directory.
  auto directory = file.chain(u32_at(bytes, 0x30), file.fat_, file.sector_count_);
  if (!directory) return std::unexpected("directory: " + directory.error());
  if (directory->empty()) return std::unexpected(std::string("empty directory"));
  for (const std::uint32_t index : *directory) {
    const auto block = file.sector(index);
    for (std::size_t at = 0; at + kDirectoryEntryBytes <= block.size(); at += kDirectoryEntryBytes) {
      const auto record = block.subspan(at, kDirectoryEntryBytes);
      CompoundEntry entry;
      entry.type = static_cast<CompoundEntry::Type>(record[66]);
      entry.name = entry_name(record);
      entry.left = u32_at(record, 68);
      entry.right = u32_at(record, 72);
      entry.child = u32_at(record, 76);
      entry.start_sector = u32_at(record, 116);
      entry.size = major == 3 ? u32_at(record, 120) : u64_at(record, 120);
      file.entries_.push_back(std::move(entry));
    }
  }
  if (file.entries_.front().type != CompoundEntry::Type::Root) {
    return std::unexpected(std::string("the first directory entry is not the root"));
  }

  // The mini stream (the root entry's data) and its allocation table.
  const CompoundEntry& root = file.entries_.front();
  file.mini_stream_size_ = root.size;
  if (root.size > 0) {
    auto mini_chain = file.chain(root.start_sector, file.fat_, file.sector_count_);
    if (!mini_chain) return std::unexpected("mini stream: " + mini_chain.error());
    if (root.size > static_cast<std::uint64_t>(mini_chain->size()) * file.sector_size_) {
      return std::unexpected(std::string("mini stream larger than its chain"));
    }
    file.mini_stream_chain_ = std::move(*mini_chain);
  }
  if (u32_at(bytes, 0x40) > 0 && u32_at(bytes, 0x3C) != kEndOfChain) {
    auto mini_fat = file.chain(u32_at(bytes, 0x3C), file.fat_, file.sector_count_);
    if (!mini_fat) return std::unexpected("mini allocation table: " + mini_fat.error());
    for (const std::uint32_t index : *mini_fat) {
      const auto block = file.sector(index);
      for (std::size_t i = 0; i < file.sector_size_ / 4; ++i) {
        file.mini_fat_.push_back(u32_at(block, i * 4));
      }
    }
  }
  return file;
}

std::expected<std::uint32_t, std::string> CompoundFile::find_child(std::uint32_t parent,
                                                                   std::string_view name) const {
  if (parent >= entries_.size()) return std::unexpected(std::string("no such storage"));
  std::vector<bool> seen(entries_.size(), false);
  std::vector<std::uint32_t> stack;
  if (entries_[parent].child != kNoCompoundEntry) stack.push_back(entries_[parent].child);
  std::uint32_t found = kNoCompoundEntry;
  while (!stack.empty()) {
    const std::uint32_t index = stack.back();
    stack.pop_back();
    if (index >= entries_.size()) {
      return std::unexpected(fmt::format("directory entry {} lies outside the directory", index));
    }
    if (seen[index] || index == parent) {
      return std::unexpected(fmt::format("directory tree loops at entry {}", index));
    }
    seen[index] = true;
    const CompoundEntry& entry = entries_[index];
    if (found == kNoCompoundEntry && entry.type != CompoundEntry::Type::Empty &&
        compound_names_equal(entry.name, name)) {
      found = index;
    }
    if (entry.right != kNoCompoundEntry) stack.push_back(entry.right);
    if (entry.left != kNoCompoundEntry) stack.push_back(entry.left);
  }
  return found;
}

std::expected<std::uint32_t, std::string> CompoundFile::find_path(std::string_view path) const {
  std::uint32_t current = 0;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    auto child = find_child(current, part);
    if (!child || *child == kNoCompoundEntry) return child;
    current = *child;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return current;
}

std::expected<std::vector<std::uint8_t>, std::string> CompoundFile::read_stream(
    std::uint32_t index) const {
  if (index >= entries_.size() || entries_[index].type != CompoundEntry::Type::Stream) {
    return std::unexpected(std::string("not a stream"));
  }
  const CompoundEntry& entry = entries_[index];
  if (entry.size > bytes_.size()) {
    return std::unexpected(fmt::format("stream size {} exceeds the file", entry.size));
  }
  std::vector<std::uint8_t> out;
  if (entry.size == 0) return out;
  out.reserve(static_cast<std::size_t>(entry.size));
  const auto size = static_cast<std::size_t>(entry.size);
  if (entry.size < mini_cutoff_) {
    const std::uint64_t mini_sectors = mini_stream_size_ / mini_sector_size_;
    auto sectors = chain(entry.start_sector, mini_fat_, mini_sectors);
    if (!sectors) return std::unexpected(sectors.error());
    if (static_cast<std::uint64_t>(sectors->size()) * mini_sector_size_ < entry.size) {
      return std::unexpected(std::string("stream larger than its chain"));
    }
    const std::uint32_t per_sector = sector_size_ / mini_sector_size_;
    for (const std::uint32_t mini : *sectors) {
      if (out.size() >= size) break;
      const std::uint32_t host = mini / per_sector;
      if (host >= mini_stream_chain_.size()) return std::unexpected(std::string("mini sector outside the mini stream"));
      const auto block = sector(mini_stream_chain_[host])
                             .subspan((mini % per_sector) * mini_sector_size_, mini_sector_size_);
      const std::size_t take = std::min<std::size_t>(block.size(), size - out.size());
      out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(take));
    }
    return out;
  }
  auto sectors = chain(entry.start_sector, fat_, sector_count_);
  if (!sectors) return std::unexpected(sectors.error());
  if (static_cast<std::uint64_t>(sectors->size()) * sector_size_ < entry.size) {
    return std::unexpected(std::string("stream larger than its chain"));
  }
  for (const std::uint32_t index_in_file : *sectors) {
    if (out.size() >= size) break;
    const auto block = sector(index_in_file);
    const std::size_t take = std::min<std::size_t>(block.size(), size - out.size());
    out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(take));
  }
  return out;
}

}  // namespace morvane
